// virelo-check as a whole program: exit codes, the JSON document (parsed, never compared as
// text), and no password anywhere in what it prints. It runs against real services on this
// machine only: the test hosts file through nss_wrapper, the services database, loopback
// listeners, the ODBC driver manager with SQLite and a PostgreSQL server started by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/OdbcIni.h"
#include "support/PostgresServer.h"
#include "support/TcpListener.h"
#include "support/TempDir.h"

namespace virelo::cli {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;
using Env = std::map<std::string, std::optional<std::string>>;

// One run: its command line, its exit code, and the value of a JSON field ("/..."), or else a
// text that the output must hold.
struct Row {
    std::string line;
    int exitCode;
    std::string field = "";
    json value = nullptr;
};

class CheckCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.write("sqlhosts", expand("# name protocol host service\n"
                                      "srv_spx  kbsocspx localhost 1526\n"
                                      "srv_nohost kasoctcp no-such-host.test 1526\n"
                                      "srv_noservice kasoctcp localhost no-such-service\n"
                                      "srv_up kasoctcp localhost {PORT}\n"
                                      "srv_closed kasoctcp localhost {CLOSED}\n"));
        temp.write("odbc.ini", "[Sales]\nDriver=" + std::string(test::kSqliteDriver) +
                                   "\nDatabase=" + temp.file("sales.db") +
                                   "\n[NoDriver]\nDriver=/nonexistent/libfoo.so\n");
    }
    // `text` with each {NAME} replaced by its value.
    std::string expand(std::string text) const {
        for (const auto& [name, value] : values) {
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
                text.replace(at, name.size(), value);
            }
        }
        return text;
    }
    // Runs a command line, split at blanks and expanded, through the programs of `wrapper`, with
    // the `extra` variables, and else the test hosts file, this test's server directory, ODBC
    // files and TEMP, and no password.
    test::ChildResult run(const std::string& line, const Env& extra = {}, Args wrapper = {},
                          bool closeStdout = false) {
        Env env = extra;
        env.insert({
            {"LD_PRELOAD", VIRELO_NSS_WRAPPER_LIBRARY},
            {"NSS_WRAPPER_HOSTS", VIRELO_TEST_HOSTS_FILE},
            {"NSS_WRAPPER_HOSTNAME", "test-ws"},
            {"NSS_WRAPPER_DISABLE_DEEPBIND", "1"},
            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
            {"VIRELO_REGISTRY", ""},
            {"VIRELO_SQLHOSTS", temp.file("sqlhosts")},
            {"XDG_CONFIG_HOME", temp.file("config")},
            {"ODBCSYSINI", temp.path()},
            {"ODBCINI", temp.file("user-odbc.ini")},
            {"TEMP", temp.path()},
            {"VIRELO_PASSWORD", std::nullopt},
        });
        wrapper.push_back(VIRELO_CHECK_BINARY);
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            wrapper.push_back(expand(word));
        }
        return test::RunChild(wrapper, env, closeStdout);
    }
    // The JSON report; output that is none throws, and the test fails.
    static json document(const test::ChildResult& result) { return json::parse(result.out); }
    // Runs every row with `password` in VIRELO_PASSWORD: the exit code, the field or text, none
    // of the `secrets` anywhere in the output, and no word cut by the mask.
    void expectRows(const std::vector<Row>& rows, const std::optional<std::string>& password,
                    const Args& secrets, Env extra = {}) {
        extra["VIRELO_PASSWORD"] = password;
        for (const Row& row : rows) {
            const auto result = run(row.line, extra);
            const std::string shown = result.out + result.err;
            EXPECT_EQ(result.exitCode, row.exitCode) << row.line << "\n" << shown;
            if (row.field.starts_with('/')) {
                EXPECT_EQ(document(result).value(json::json_pointer(row.field), json()), row.value)
                    << row.line << " " << row.field;
            } else {
                EXPECT_NE(result.out.find(row.field), std::string::npos) << row.field << shown;
            }
            for (const std::string& secret : secrets) {
                EXPECT_EQ(shown.find(secret), std::string::npos) << secret << " in " << shown;
            }
            EXPECT_FALSE(std::regex_search(shown, std::regex("\\w########|########\\w"))) << shown;
        }
    }

    test::TempDir temp;
    test::TcpListener listener;
    test::TcpListener silent{"127.0.0.1", true};
    std::map<std::string, std::string> values = {
        {"{PORT}", std::to_string(listener.port)},
        {"{CLOSED}", std::to_string(test::TcpListener::ClosedPort())},
        {"{SILENT}", std::to_string(silent.port)},
        {"{EMPTY}", ""},
        {"{FILE}", temp.file("pw")},
        {"{SQLITE}", "DRIVER=" + std::string(test::kSqliteDriver) +
                         ";Database=" + temp.file("t.db") + ";PWD={PASSWORD}"},
        {"{LONG}", "DSN=" + std::string(10000, 'x') + "\xC3\xA4"},
    };
};

TEST_F(CheckCommandTest, BadCommandLinesAreUsageErrorsAndTheProgramLoadsNeitherQtNorODBC) {
    for (const char* line :
         {"", "frobnicate x", "host", "host a b", "native {EMPTY}", "service http --by-address",
          "service http --json=0", "service http --udp=no", "host x --bogus", "host x --timeout 0",
          "host x --timeout -3", "host x --timeout soon", "host x --timeout",
          "diagnose srv --user u", "diagnose srv --dsn {EMPTY}", "odbc Sales --password secret",
          "odbc Sales --user u --password-file {FILE}", "PWD=Zq7plainZ x"}) {
        const auto result = run(line);
        EXPECT_EQ(result.exitCode, 64) << line;
        EXPECT_EQ(result.out, "") << line;
        EXPECT_TRUE(result.err.starts_with("virelo-check: ") &&
                    result.err.find("Zq7") == std::string::npos)
            << result.err;
    }
    // A password file that is a FIFO or empty, or an empty password.
    ASSERT_EQ(mkfifo(temp.file("pw").c_str(), 0600), 0);
    EXPECT_EQ(run("connect DSN=x;PWD={PASSWORD} --password-file {FILE}").exitCode, 64);
    std::remove(temp.file("pw").c_str());
    temp.write("pw", "\n");
    EXPECT_EQ(run("connect DSN=x;PWD={PASSWORD} --password-file {FILE}").exitCode, 64);
    EXPECT_EQ(run("connect DSN=x;PWD={PASSWORD}", {{"VIRELO_PASSWORD", ""}}).exitCode, 64);
    EXPECT_EQ(run("service http", {{"VIRELO_PASSWORD", ""}}).exitCode, 0)
        << "a check that logs in nowhere never reads the password";

    EXPECT_NE(run("--help").out.find("Exit codes:"), std::string::npos);
    EXPECT_EQ(run("--version").out, "virelo-check 2.81\n");
    EXPECT_EQ(run("service http -q").out, "");
    EXPECT_EQ(run("service http", {}, {}, true).exitCode, 74) << "standard output closed";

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
        {"service 5432 --json", 0, "/checks/0/layer", "service"},
        {"service no-such-service --udp", 12, "No Services Found!"},
        {"host no-such-host.test --json", 10, "/checks/1", nullptr},
        {"native srv_up --json", 0, "/checks/0/state", "01V01"},
        {"native srv_up --service {CLOSED}", 13},
        {"native srv_nohost", 10},
        {"native srv_noservice", 12},
        {"native srv_spx", 16},
        {"native not-in-directory", 16},
        {"native x --host localhost --service {PORT} --protocol kasoctcp", 0},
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
    // The layers of a run's report, "!" after each that failed, and its exit code.
    const auto walk = [](const test::ChildResult& result) {
        const json doc = document(result);
        std::string names;
        for (const auto& check : doc["checks"]) {
            names += check["layer"].get<std::string>() + (check["ok"] ? " " : "! ");
        }
        EXPECT_EQ(doc["exit_code"], result.exitCode);
        return names + std::to_string(result.exitCode);
    };
    EXPECT_EQ(walk(run("diagnose nowhere --json")), "directory! 16");
    EXPECT_EQ(walk(run("diagnose srv_nohost --json")), "resolve! 10");
    json doc = document(run("host two.test --json"));
    ASSERT_EQ(doc["checks"].size(), 3u) << doc.dump();
    EXPECT_EQ(doc["checks"][1]["target"], "127.0.0.2");
    EXPECT_EQ(doc["checks"][2]["target"], "127.0.0.3");
    if (doc["exit_code"] != 0) {
        GTEST_SKIP() << "no echo socket may be opened here: " << doc.dump();
    }
    EXPECT_EQ(run("host --by-address 127.0.0.1").exitCode, 0);
    EXPECT_EQ(walk(run("diagnose srv_closed --json")), "resolve echo listener! 13");
    EXPECT_EQ(walk(run("diagnose srv_noservice --json")), "resolve echo service! 12");
    EXPECT_EQ(
        walk(run("diagnose srv_up --dsn Sales --user bob --json", {{"VIRELO_PASSWORD", "pw"}})),
        "resolve echo listener odbc 0");

    // Where no echo is answered, the walk stops at the echo layer.
    const auto quiet = run("diagnose srv_closed --json", {},
                           {"unshare", "-rn", "sh", "-c",
                            "ip link set lo up && sysctl -qw net.ipv4.icmp_echo_ignore_all=1 && "
                            "exec \"$@\"",
                            "sh"});
    if (!json::accept(quiet.out)) {
        GTEST_SKIP() << "no private network namespace here: " << quiet.err;
    }
    EXPECT_EQ(walk(quiet), "resolve echo! 11");
}

// Run as another user, who may not send echo requests: the echo is not tested instead of failed.
TEST_F(CheckCommandTest, AnEchoThatMayNotBeSentIsNoEchoFailure) {
    chmod(temp.path().c_str(), 01777);  // the log directory and the server directory
    chmod(temp.file("sqlhosts").c_str(), 0644);
    const Args nobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    if (test::RunChild(
            {nobody[0], nobody[1], nobody[2], nobody[3], "test", "-r", VIRELO_TEST_HOSTS_FILE})
            .exitCode != 0) {
        GTEST_SKIP() << "the test hosts file is out of that user's reach (a private checkout)";
    }
    auto result = run("host localhost --json", {}, nobody);
    if (!json::accept(result.out) || document(result)["exit_code"] == 0) {
        GTEST_SKIP() << "another user may send echo requests here: " << result.out << result.err;
    }
    EXPECT_EQ(result.exitCode, 16);
    EXPECT_NE(document(result)["checks"][1]["message"].get<std::string>().find("not tested"),
              std::string::npos);
    result = run("diagnose srv_up --json", {}, nobody);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(document(result)["checks"][1]["skipped"], true);
    EXPECT_EQ(document(result)["checks"].back()["layer"], "listener");
}

// Both programs, started as another user with core files allowed, forbid them at once: the files
// of their /proc entry then belong to root (a process that may not be dumped, nor read by its own
// user's debuggers) and their core file size limit is 0.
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
