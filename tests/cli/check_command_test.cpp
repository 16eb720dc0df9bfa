// virelo-check as a whole program: exit codes, the JSON document, the plugin line, the lists,
// the output as it comes, and no password anywhere in what it prints. It runs against real
// services on this machine only: the test hosts file through nss_wrapper, the services
// database, loopback listeners, the ODBC driver manager with SQLite and a PostgreSQL server
// started by the test.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/CheckFixture.h"
#include "support/PostgresServer.h"

namespace virelo::cli {
namespace {

using CheckCommandTest = CheckFixture;

TEST_F(CheckCommandTest, BadCommandLinesAreUsageErrorsAndTheProgramLoadsNeitherQtNorODBC) {
    // clang-format off
    for (const char* line :
         {"", "frobnicate x", "host", "host a b", "native {EMPTY}", "service http --by-address",
          "service http --json=0", "service http --udp=no", "host x --bogus", "host x --timeout 0",
          "host x --timeout -3", "host x --timeout soon", "host x --timeout",
          "diagnose srv --user u", "diagnose srv --dsn {EMPTY}", "odbc Sales --password secret",
          "odbc Sales --user u --password-file {FILE}", "service 65536", "service 80.5", "native",
          "diagnose --host h", "native --port 1", "list", "list everything",
          "list servers --udp", "PWD=Zq7plainZ x"}) {
        // clang-format on
        const auto result = run(line);
        EXPECT_EQ(result.exitCode, 64) << line;
        EXPECT_EQ(result.out, "") << line;
        EXPECT_TRUE(result.err.starts_with("virelo-check: ") &&
                    result.err.find("Zq7") == std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.find("\nTry")) << "one message: " << result.err;
    }
    // A monitoring system reads a usage error as UNKNOWN, on standard output.
    for (const char* line : {"--plugin frobnicate x", "host x --json --plugin"}) {
        const auto unknown = run(line);
        EXPECT_EQ(unknown.exitCode, 3) << line;
        EXPECT_EQ(unknown.out.rfind("VIRELO UNKNOWN - ", 0), 0u) << unknown.out;
    }
    // A password file that is a FIFO or empty, or an empty password.
    ASSERT_EQ(mkfifo(temp.file("pw").c_str(), 0600), 0);
    EXPECT_EQ(run("connect DSN=x;PWD={PASSWORD} --password-file {FILE}").exitCode, 64);
    std::remove(temp.file("pw").c_str());
    temp.write("pw", "\n");
    EXPECT_EQ(run("connect DSN=x;PWD={PASSWORD} --password-file {FILE}").exitCode, 64);
    for (const char* password : {"", "Zq7\nZq8", "Zq7\rZq8"}) {
        const auto refused = run("connect DSN=x;PWD={PASSWORD}", {{"VIRELO_PASSWORD", password}});
        EXPECT_EQ(refused.exitCode, 64) << password;
        EXPECT_EQ(refused.err.find("Zq"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(run("service http", {{"VIRELO_PASSWORD", ""}}).exitCode, 0)
        << "a check that logs in nowhere never reads the password";

    EXPECT_NE(run("--help").out.find("Exit codes:"), std::string::npos);
    EXPECT_EQ(run("diagnose --help").out.rfind("Usage: virelo-check [OPTIONS] diagnose [SERVER]"),
              0u);
    EXPECT_EQ(run("--version").out, "virelo-check 2.81\n");
    EXPECT_EQ(run("service http -q").out, "");
    for (const char* line : {"service http", "--help", "list servers", "report"}) {
        const auto closed = run(line, {}, {}, true);  // standard output closed
        EXPECT_EQ(closed.exitCode, 74) << line;
        EXPECT_EQ(closed.err, "virelo-check: the report could not be written\n") << line;
    }
    // The window answers --help and --version without a display, and opens none.
    for (const char* option : {"--help", "--version"}) {
        const auto window =
            test::RunChild({VIRELO_WINDOW_BINARY, option}, {{"DISPLAY", std::nullopt},
                                                            {"WAYLAND_DISPLAY", std::nullopt},
                                                            {"QT_QPA_PLATFORM", std::nullopt}});
        EXPECT_EQ(window.exitCode, 0) << option << window.err;
        EXPECT_TRUE(window.out.starts_with("virelo 2.81\n") || window.out.starts_with("Usage:"))
            << window.out;
    }

    // The driver manager is loaded when first used.
    const auto libraries = test::RunChild({"ldd", VIRELO_CHECK_BINARY});
    ASSERT_EQ(libraries.exitCode, 0) << libraries.err;
    EXPECT_EQ(libraries.out.find("Qt"), std::string::npos) << libraries.out;
    EXPECT_EQ(libraries.out.find("libodbc"), std::string::npos) << libraries.out;
}

// Each failing layer has its own exit code, and no password shows, whole or in part: neither the
// one in VIRELO_PASSWORD (it holds ; } and =, so it goes in braces) nor one typed into an argument.
TEST_F(CheckCommandTest, EachFailureHasItsLayersCodeAndNoPasswordShows) {
    temp.write("pw", "Zq7plainZ\n");  // a password file comes before VIRELO_PASSWORD
    const std::vector<Row> rows = {
        {"service http --json", 0, "/checks/0/code", 80},
        {"service 5432 --json", 0, "/checks/0/message",
         "service postgresql is port 5432/tcp, aliases postgres"},
        {"service no-such-service --udp", 12, "No Services Found!"},
        {"host no-such-host.test --json", 10, "/checks/0/message",
         "the host name is not known (HOST_NOT_FOUND)"},
        {"native srv_up --json", 0, "/checks/0/state", "01V01"},
        {"native srv_up --service {CLOSED}", 13},
        {"native srv_up --port {CLOSED}", 13},
        {"native srv_nohost --json", 10, "/checks/0/message",
         "the host name is not known (EAI_NONAME: Name or service not known)"},
        {"native srv_noservice", 12},
        {"native srv_spx", 16},
        {"native not-in-directory", 16},
        {"native srv_novalue --json", 16, "/checks/0/message",
         "the entry srv_novalue has no HOST value ({TEMP}/servers.reg:3)"},
        {"native srv_novalue --host localhost --port {PORT}", 0},
        {"native --host localhost --service {PORT}", 0},
        {"native x --host localhost --service {PORT} --protocol {EMPTY} --json", 0,
         "/checks/0/target", "x (localhost, {PORT}, TCP)"},
        {"native x --host localhost --service {SILENT} --protocol kasoctcp --timeout 0.3 --json",
         13, "/checks/0/state", "HYT00"},
        {"connect {SQLITE}", 0, "CONNECTION WAS SUCCESSFUL"},
        {"connect {SQLITE}", 0, "DBMS Name=SQLite"},
        {"connect DSN=NoSuch;PWD=Zq7plainZ --json", 14, "/checks/0/state", "IM002"},
        {"connect Provider=nbxoledbc;Password={PASSWORD} --json --password-file {FILE}", 14,
         "/checks/0/code", 3706},
        {"connect {LONG}", 14},
        {"odbc Sales --user bob --json", 0, "ODBC connection closed."},
        {"odbc NoSuch --user bob", 14},
        {"odbc NoDriver", 14},
        // H2 refuses a password given twice: a login failure.
        {"jdbc org.h2.Driver jdbc:h2:mem:x;PASSWORD=Zq7plainZ --user sa", 15, "Password given"},
        {"jdbc org.h2.Driver jdbc:h2:mem:t?user=a&password=Zq7plainZ --json", 0},
        // What the driver prints goes nowhere near the report.
        {"jdbc org.h2.Driver jdbc:h2:mem:t;TRACE_LEVEL_SYSTEM_OUT=3 --json", 0, "/exit_code", 0},
        {"jdbc org.nowhere.Driver jdbc:x:y", 14},
        // A refused connection is the listener's failure, whatever the report says of a password.
        {"jdbc org.postgresql.Driver jdbc:postgresql://127.0.0.1:{CLOSED}/x --user u", 13},
    };
    expectRows(rows, "p;a}ss=w", {"a}ss", "Zq7plainZ"},
               {{"CLASSPATH", "/usr/share/java/h2.jar:/usr/share/java/postgresql.jar"}});
    expectRows({{"service http", 16, "TEMP directory /nonexistent/dir"}}, std::nullopt, {},
               {{"TEMP", "/nonexistent/dir"}});
    // A password in the argument itself is used, and said to be visible to other users.
    EXPECT_NE(run("connect DSN=NoSuch;PWD=Zq7plainZ").err.find("other users"), std::string::npos);
    EXPECT_EQ(run("connect DSN=NoSuch;PWD={PASSWORD}", {{"VIRELO_PASSWORD", "pw-12"}}).err, "");

    // The Java test class gets the password in its environment, never on its command line: a
    // stand-in for java records what it was given.
    temp.write("java", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nenv > \"$0.env\"\n");
    chmod(temp.file("java").c_str(), 0700);
    run("jdbc org.h2.Driver jdbc:h2:mem:x --user sa",
        {{"VIRELO_PASSWORD", "s3cr3t-value"}, {"PATH", temp.path() + ":/usr/bin:/bin"}});
    EXPECT_EQ(temp.read("java.args").find("s3cr3t-value"), std::string::npos);
    EXPECT_NE(temp.read("java.env").find("VIRELO_JDBC_PASSWORD=s3cr3t-value"), std::string::npos);
    run("jdbc org.h2.Driver jdbc:h2:mem:x --password-file {FILE}",
        {{"VIRELO_PASSWORD", "s3cr3t-value"}, {"PATH", temp.path() + ":/usr/bin:/bin"}});
    EXPECT_NE(temp.read("java.env").find("VIRELO_JDBC_PASSWORD=Zq7plainZ\n"), std::string::npos);
}

// The server's words stay whole whatever the password: the right one ("data") to a database that
// does not exist, wrong ones that are words of the answer or the user's name, or that hold the
// characters strings use; and a password written into a URL that the driver prints on standard
// error.
TEST_F(CheckCommandTest, LoginsToPostgresqlTellAWrongPasswordFromARefusedSession) {
    test::PostgresServer server("data");
    if (!server.running()) {
        GTEST_SKIP() << "no PostgreSQL server: " << server.reason;
    }
    const std::string source = "Driver=" + std::string(test::kPostgresDriver) +
                               "\nServername=127.0.0.1\nPort=" + std::to_string(server.port);
    temp.write("odbc.ini", "[Pg]\n" + source + "\nDatabase=postgres\n[PgNoDb]\n" + source +
                               "\nDatabase=nosuchdb\n");
    values["{PORT}"] = std::to_string(server.port);
    values["{PG}"] =
        "DRIVER=" + std::string(test::kPostgresDriver) +
        ";Servername=127.0.0.1;Port={PORT};Database=postgres;UID=tester;PWD={PASSWORD}";
    const std::string refused = "password authentication failed for user \"tester\"";
    for (const std::string password : {"fail", "user", "tester", "Zq9;{p}=w@:/d-88"}) {
        expectRows(
            {{"connect {PG}", 15, refused},
             {"odbc Pg --user tester", 15, refused},
             {"jdbc org.postgresql.Driver jdbc:postgresql://127.0.0.1:{PORT}/postgres --user "
              "tester --json",
              15, "/checks/0/state", "28P01"}},
            password, password.size() < 8 ? Args{} : Args{password},
            {{"CLASSPATH", "/usr/share/java/postgresql.jar"}});
    }
    // The server answered and refused the session: a login failure too.
    expectRows({{"connect {PG}", 0},
                {"odbc Pg --user tester", 0},
                {"odbc PgNoDb --user tester", 15, "database \"nosuchdb\" does not exist"},
                {"jdbc org.postgresql.Driver jdbc:postgresql://tester:Zq9pw-long@127.0.0.1:{PORT}"
                 "//postgres --user tester",
                 16, "Unable to parse URL"}},
               "data", {"Zq9pw-long"}, {{"CLASSPATH", "/usr/share/java/postgresql.jar"}});
}

TEST_F(CheckCommandTest, HostAndDiagnoseWalkTheLayersAndStopAtTheFirstFailure) {
    EXPECT_EQ(walk(run("diagnose nowhere --json")), "directory! 16");
    EXPECT_EQ(walk(run("diagnose srv_novalue --json")), "directory! 16");
    EXPECT_EQ(walk(run("diagnose srv_nohost --json")), "resolve! 10");
    json doc = document(run("host two.test --json"));
    ASSERT_EQ(doc["checks"].size(), 3u) << doc.dump();
    EXPECT_EQ(doc["checks"][1]["target"], "127.0.0.2");
    EXPECT_EQ(doc["checks"][2]["target"], "127.0.0.3");
    if (doc["exit_code"] != 0) {
        GTEST_SKIP() << "no echo socket may be opened here: " << doc.dump();
    }
    EXPECT_EQ(run("host --by-address 127.0.0.1").exitCode, 0);
    // A port number passes the service layer as it is, so every walk shows the same layers.
    EXPECT_EQ(walk(run("diagnose srv_closed --json")), "resolve echo service listener! 13");
    EXPECT_EQ(walk(run("diagnose srv_noservice --json")), "resolve echo service! 12");
    EXPECT_EQ(
        walk(run("diagnose srv_up --dsn Sales --user bob --json", {{"VIRELO_PASSWORD", "pw"}})),
        "resolve echo service listener odbc 0");
    EXPECT_EQ(walk(run("diagnose --host localhost --port {PORT} --dsn NoSuch --json")),
              "resolve echo service listener odbc! 14");

    // The monitoring plugin's line: status, the check that decided, the time of each layer.
    auto line = run("diagnose srv_up --plugin");
    EXPECT_EQ(line.exitCode, 0);
    EXPECT_TRUE(line.out.starts_with("VIRELO OK - listener srv_up (localhost, ")) << line.out;
    EXPECT_NE(line.out.find(" | resolve_time="), std::string::npos) << line.out;
    EXPECT_NE(line.out.find("s listener_time="), std::string::npos) << line.out;
    line = run("diagnose srv_closed --plugin");
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(line.out.starts_with("VIRELO CRITICAL - listener srv_closed")) << line.out;
    EXPECT_EQ(line.out.find('\n'), line.out.size() - 1) << "one line";
}

// Run as another user, who may not send echo requests: the echo is not tested, the same way in
// both commands.
TEST_F(CheckCommandTest, AnEchoThatMayNotBeSentIsSkippedInBothCommands) {
    chmod(temp.path().c_str(), 01777);  // the log directory and the server directory
    chmod(temp.file("sqlhosts").c_str(), 0644);
    chmod(temp.file("servers.reg").c_str(), 0644);
    const Args nobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    if (test::RunChild(
            {nobody[0], nobody[1], nobody[2], nobody[3], "test", "-r", VIRELO_TEST_HOSTS_FILE})
            .exitCode != 0) {
        GTEST_SKIP() << "the test hosts file is out of that user's reach (a private checkout)";
    }
    auto result = run("host localhost --json", {}, nobody);
    if (!json::accept(result.out) || document(result)["checks"][1]["skipped"] != true) {
        GTEST_SKIP() << "another user may send echo requests here: " << result.out << result.err;
    }
    for (const auto& [line, exitCode] :
         std::vector<std::pair<std::string, int>>{{"host localhost", 17}, {"diagnose srv_up", 0}}) {
        result = run(line + " --json", {}, nobody);
        EXPECT_EQ(result.exitCode, exitCode) << result.out;
        const json echo = document(result)["checks"][1];
        EXPECT_EQ(echo["skipped"], true) << line;
        EXPECT_EQ(echo["exit_code"], 17) << line;
        EXPECT_EQ(echo["message"].get<std::string>().rfind("not tested", 0), 0u) << line;
    }
    EXPECT_EQ(run("diagnose srv_up --plugin", {}, nobody).exitCode, 1);
    EXPECT_NE(run("host localhost", {}, nobody).out.find(": SKIPPED (exit 17) - not tested"),
              std::string::npos);
}

// The lists show what the checks read, with where it comes from; -q silences the warnings about
// the directory's files; the bash completion offers the names the lists give.
TEST_F(CheckCommandTest, ListsShowTheDirectoryAndTheDataSourcesWithTheirFiles) {
    temp.write("user-odbc.ini", "[Ledger]\nDriver=SQLite3\nDatabase=/nonexistent/x.db\n");
    temp.write("sqlhosts",
               temp.read("sqlhosts") +
                   "only_two fields\nzz\x1b]0;x\a tcp \x1b]0;x\a 1\nzz\x1b]0;x\a tcp h 2\n");
    const std::vector<Row> rows = {
        {"list servers --json",
         0,
         "/servers/0",
         {{"name", "srv_closed"},
          {"protocol", "kasoctcp"},
          {"host", "localhost"},
          {"service", values["{CLOSED}"]},
          {"options", ""},
          {"source", temp.file("sqlhosts") + ":6"}}},
        {"list servers --json", 0, "/servers/3/source", temp.file("servers.reg") + ":3"},
        {"list servers", 0, "{TEMP}/sqlhosts:6\n"},
        // Control characters from a file or a server are spelled out on a terminal.
        {"list servers", 0, " ^[]0;x^G "},
        {"service \x1b[1mhttp --udp", 12, "service ^[[1mhttp/udp: FAILED"},
        {"list dsns --json",
         0,
         "/dsns/0",
         {{"name", "Sales"},
          {"kind", "system"},
          {"driver", test::kSqliteDriver},
          {"file", temp.file("odbc.ini")}}},
        {"list dsns --json", 0, "/dsns/2/file", temp.file("user-odbc.ini")},
        {"list drivers --json", 0, "/drivers/0/name", "SQLite3"},
        {"list sources --json",
         0,
         "/sources/0",
         {{"role", "registry export"}, {"path", temp.file("servers.reg")}, {"state", "read"}}},
        {"list sources --json", 0, "/sources/4/path", temp.file("user-odbc.ini")},
    };
    expectRows(rows, std::nullopt, {});
    const std::string warned = run("list servers").err;
    EXPECT_NE(warned.find("sqlhosts:7: "), std::string::npos) << warned;
    EXPECT_NE(warned.find("sqlhosts:9: the server \"zz^[]0;x^G\""), std::string::npos) << warned;
    EXPECT_EQ(run("-q list servers").err, "");

    const auto completion = test::RunChild(
        {"bash", "-c",
         "source \"$1\"; COMP_WORDS=(virelo-check diagnose srv_); COMP_CWORD=2; _virelo_check; "
         "printf '%s,' \"${COMPREPLY[@]}\"; COMP_WORDS=(virelo-check odbc ''); _virelo_check; "
         "printf '%s,' \"${COMPREPLY[@]}\"",
         "bash", VIRELO_COMPLETION_SCRIPT},
        environment({{"PATH", std::string(VIRELO_CHECK_DIRECTORY) + ":/usr/bin:/bin"}}));
    EXPECT_EQ(completion.out,
              "srv_closed,srv_nohost,srv_noservice,srv_novalue,srv_spx,srv_up,Sales,NoDriver,"
              "Ledger,")
        << completion.err;
}

// Text comes out as each layer ends, so the first lines are there while the listener still
// waits, coloured on a terminal only; an interruption prints what was found so far and ends
// with the shells' exit codes.
TEST_F(CheckCommandTest, OutputComesAsEachLayerEndsAndAnInterruptionKeepsWhatWasFound) {
    test::LiveChild text(command("diagnose --host localhost --port {SILENT} --timeout 60"),
                         environment({}));
    ASSERT_TRUE(text.readUntil(expand("== service {SILENT}/tcp: OK"))) << text.seen;
    EXPECT_NE(text.seen.find("== resolve localhost: OK"), std::string::npos) << text.seen;
    EXPECT_TRUE(text.running()) << "the listener's layer has not ended yet";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the listener's layer
    text.signal(SIGINT);
    EXPECT_EQ(text.finish(), 130);
    EXPECT_NE(text.seen.find(expand("== listener localhost (localhost, {SILENT}, TCP): "
                                    "INTERRUPTED (exit 130) - interrupted by SIGINT after ")),
              std::string::npos)
        << text.seen;

    // On a terminal (script(1) gives one) the result word is coloured, unless NO_COLOR is set.
    const Args terminal = {"script", "-qec", VIRELO_CHECK_BINARY " service http", "/dev/null"};
    EXPECT_NE(test::RunChild(terminal, environment({})).out.find(": \x1b[32mOK\x1b[0m - service"),
              std::string::npos);
    EXPECT_EQ(test::RunChild(terminal, environment({{"NO_COLOR", "1"}})).out.find('\x1b'),
              std::string::npos);
    EXPECT_EQ(run("service http").out.find('\x1b'), std::string::npos) << "not on a terminal";

    for (const char* mode : {"--json", "--plugin"}) {
        test::LiveChild quiet(
            command(std::string("diagnose --host localhost --port {SILENT} --timeout 60 ") + mode),
            environment({}));
        // Nothing shows before the end in these forms: wait until the child has reached the
        // silent listener, which then holds a connection that it never accepts.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ASSERT_TRUE(quiet.running());
        quiet.signal(SIGTERM);
        EXPECT_EQ(quiet.finish(), 143) << quiet.seen;
        if (std::string(mode) == "--json") {
            const json doc = json::parse(quiet.seen);
            EXPECT_EQ(doc["interrupted"], true);
            EXPECT_EQ(doc["exit_code"], 143);
            EXPECT_EQ(doc["checks"].back()["interrupted"], true) << doc.dump();
            EXPECT_EQ(doc["checks"].back()["layer"], "listener") << doc.dump();
        } else {
            EXPECT_TRUE(quiet.seen.starts_with("VIRELO UNKNOWN - listener ")) << quiet.seen;
        }
    }
}

// Both programs, started as another user with core files allowed, forbid them at once: the files
// of their /proc entry then belong to root (a process that may not be dumped, nor read by its own
// user's debuggers) and their core file size limit is 0.
// --report FILE: a new user-only file with the header and the whole run (whatever the output
// options), and no password; an existing file, a link or a FIFO is refused before any check.
TEST_F(CheckCommandTest, AReportFileHoldsTheHeaderAndTheWholeRunAndReplacesNothing) {
    const std::string secret = "Rep-Cli-S3cret";
    // A password in a variable that is no password's shows only through the report's own mask.
    const Env env = {{"VIRELO_PASSWORD", secret}, {"VIRELO_NOTE", "uid=bob;pwd=" + secret}};
    const auto quiet = run("--report {TEMP}/r.txt diagnose srv_up --dsn Sales --user bob -q", env);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    struct stat st {};
    ASSERT_EQ(stat(temp.file("r.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = temp.read("r.txt");
    for (const std::string& part : std::vector<std::string>{
             "Virelo support report\n=====================\n",
             "\nProgram             virelo-check ", "\nHost name           test-ws\n",
             "\nVIRELO_PASSWORD     (given)\n",
             "\nserver directory    " + temp.file("sqlhosts") + ": read, 5 servers\n",
             "\nODBC system data sources  " + temp.file("odbc.ini") + ": there, 2 data sources\n",
             "(not asked: no JDBC check was made)", "\n\nvirelo-check diagnose srv_up\n",
             "== resolve localhost: OK", "== listener srv_up", " : SQLConnect Successful\n",
             "== odbc Sales: OK", "\nVIRELO_NOTE         uid=bob;pwd=########\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    EXPECT_EQ(text.find(secret), std::string::npos);

    // With --json, the file holds the document with its environment; Java is asked after a JDBC
    // check, and the report command alone prints the header.
    const auto jdbc =
        run("--json --report {TEMP}/r.json jdbc org.h2.Driver jdbc:h2:mem:r --user sa",
            {{"CLASSPATH", "/usr/share/java/h2.jar"}, {"VIRELO_NOTE", "pwd=" + secret}});
    EXPECT_EQ(temp.read("r.json").find(secret), std::string::npos);
    json doc = json::parse(temp.read("r.json"));
    const json environment = doc["environment"];
    doc.erase("environment");
    EXPECT_EQ(doc, document(jdbc));
    doc["environment"] = environment;
    EXPECT_EQ(doc["/environment/variables/CLASSPATH"_json_pointer], "h2.jar");
    EXPECT_NE(doc["/environment/java"_json_pointer].dump().find("java.home = "), std::string::npos);
    const json header = document(run("report --json"));
    EXPECT_EQ(header["/environment/host_name"_json_pointer], "test-ws");
    EXPECT_EQ(header["/environment/java"_json_pointer], nullptr);
    EXPECT_EQ(header["checks"], json::array());

    ASSERT_EQ(symlink(temp.file("target").c_str(), temp.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(temp.file("fifo").c_str(), 0600), 0);
    for (const auto& [name, why] : {std::pair{"r.txt", "already exists"},
                                    {"link", "is a symbolic link"},
                                    {"fifo", "is a FIFO"}}) {
        const auto refused = run(std::string("--report {TEMP}/") + name + " service http");
        EXPECT_EQ(refused.exitCode, 74) << name;
        EXPECT_EQ(refused.out, "") << "no check ran";
        EXPECT_EQ(refused.err, "virelo-check: the report cannot be written: " + temp.file(name) +
                                   ": " + why +
                                   (name == std::string("r.txt") ? ", and is never replaced\n"
                                                                 : ", not a new file\n"));
    }
    EXPECT_EQ(temp.read("r.txt"), text);
    EXPECT_FALSE(std::filesystem::exists(temp.file("target")));
}

TEST_F(CheckCommandTest, BothProgramsForbidCoreDumps) {
    chmod(temp.path().c_str(), 01777);
    const std::string watch =
        "ulimit -c unlimited; setpriv --reuid=nobody --regid=nogroup --clear-groups \"$@\" "
        ">/dev/null 2>&1 & for i in $(seq 200); do sleep 0.05; [ \"$(readlink /proc/$!/exe)\" = "
        "\"$1\" ] && [ $(stat -c %u /proc/$!/status) = 0 ] && grep -q 'core file size *0 ' "
        "/proc/$!/limits && kill -9 $! && exit 0; done; kill -9 $!; exit 1";
    // The window, started with virelo-check's command line after "--", ignores it.
    for (const Args& wrapper : {Args{"sh", "-c", watch, "sh", VIRELO_WINDOW_BINARY, "--"},
                                Args{"sh", "-c", watch, "sh"}}) {
        EXPECT_EQ(
            run("native x --host 127.0.0.1 --service {SILENT} --protocol kasoctcp --timeout 9",
                {{"QT_QPA_PLATFORM", "offscreen"}}, wrapper)
                .exitCode,
            0)
            << wrapper.back();
    }
}

}  // namespace
}  // namespace virelo::cli
