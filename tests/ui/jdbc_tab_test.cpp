// The JDBC tab on the real window, with a real JVM running the test class against H2 in memory.
#include <filesystem>

#include "jdbc/JdbcLaunch.h"
#include "support/WindowFixture.h"
#include "ui/tabs/JdbcTab.h"

namespace virelo::ui {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class JdbcTabTest : public test::WindowFixture {
protected:
    static constexpr const char* kClassPath =
        VIRELO_JDBC_JAR ":/usr/share/java/h2.jar:/usr/share/java/postgresql.jar";

    // Every test runs in a private current directory, where nothing may be written.
    void SetUp() override {
        fs::create_directory(temp.file("cwd"));
        fs::current_path(temp.file("cwd"));
        WindowFixture::SetUp();
    }
    void TearDown() override { fs::current_path(startDir); }

    QListWidget* params() { return window->control<QListWidget>("lstParamsJDBC"); }
    std::string pane() const { return text("txtMessagesJDBC"); }
    static std::string pathLines(const std::string& classPath = kClassPath) {
        return std::string("PATH = ") + std::getenv("PATH") + "\r\nCLASSPATH = " + classPath +
               "\r\n";
    }
    // A ping with a typed URL, as with "Connection URL:" selected.
    void ping(const std::string& driver, const std::string& url, const std::string& user,
              const std::string& password) {
        window->control<QAbstractButton>("optStringURLJDBC")->setChecked(true);
        fill("txtConURLJDBC=" + url + "|cmbDriverClassJDBC=" + driver + "|txtUserJDBC=" + user +
             "|txtPassJDBC=" + password);
        click("cmdConnectCompJDBC");
    }
    // Every file under TEMP, whatever its name.
    std::string allLogs() const {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            all += entry.is_regular_file() ? temp.read(entry.path().lexically_relative(temp.path()))
                                           : "";
        }
        return all;
    }

    const fs::path startDir = fs::current_path();
    test::ScopedEnv classPath{"CLASSPATH", std::string(kClassPath)};
};

// Start-up fills the fixed lists and the path lines; a ping without java on PATH shows the launch
// box and leaves the pane as it was.
TEST_F(JdbcTabTest, StartUpFillsTheListsAndAPingWithoutJavaShowsTheLaunchBox) {
    EXPECT_EQ(pane(), pathLines());
    const std::string protocols =
        "kasoctcp|kbsoctcp|kbsocspx|kasocspx|kcsoctcp|kcsocspx|kcipcip|kbipcnmp|kaipcnmp";
    // Each list, the text it starts with (a list box has none), and its items.
    const std::tuple<const char*, const char*, std::string> lists[] = {
        {"cmbDriverClassJDBC", "com.nembrion.jdbc.NbxDriver",
         "com.nembrion.jdbc.NbxDriver|COM.orvane.qb7.jdbc.app.QB7Driver|"
         "COM.orvane.qb7.jdbc.net.QB7Driver"},
        {"cmbProtocolJDBC", "jdbc:nembrion-sqli", "jdbc:nembrion-sqli|jdbc:qb7"},
        {"lstParamsJDBC", nullptr,
         "NEMBRIONSERVER=|NBX_AUTOFREE=|TRACE=|TRACEFILE=|PROTOCOLTRACE=|PROTOCOLTRACEFILE="},
        {"cboProtocolCon", "", protocols},
        {"cboADOProtocol", "", protocols},
    };
    for (const auto& [name, current, expected] : lists) {
        EXPECT_EQ(items(name), test::Split(expected)) << name;
        EXPECT_TRUE(current == nullptr || text(name) == current) << name;
    }

    test::ScopedEnv noJava("PATH", temp.file("no-such-dir"));
    ping("org.h2.Driver", "jdbc:h2:mem:x", "sa", "pw");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, jdbc::JavaLaunchFailureText(2));
    EXPECT_EQ(boxes.boxes[0].title, "VIRELO");
    EXPECT_EQ(pane(), pathLines());
    EXPECT_FALSE(std::filesystem::exists(temp.file("virelo1.log"))) << "the ping's log stays";
}

TEST_F(JdbcTabTest, ParameterListAndUrlBuilding) {
    params()->setCurrentRow(2);
    EXPECT_EQ(text("txtParamJDBC") + "|" + text("txtParamValueJDBC"), "TRACE|");
    fill("txtParamJDBC=TRACEFILE|txtParamValueJDBC=/tmp/trace a=b");
    click("cmdAddParameterJDBC");
    EXPECT_EQ(items("lstParamsJDBC").front(), "TRACEFILE=/tmp/trace a=b");
    EXPECT_EQ(text("txtParamJDBC") + "|" + text("txtParamValueJDBC"), "TRACEFILE|/tmp/trace a=b");
    set("txtParamJDBC", "");
    click("cmdAddParameterJDBC");
    EXPECT_EQ(params()->count(), 6) << "an empty name is ignored, an existing one replaced";
    click("cmdDeleteParameterJDBC");
    EXPECT_EQ(params()->count(), 6) << "nothing selected, nothing deleted";
    params()->setCurrentRow(0);
    set("txtParamJDBC", "kept");
    click("cmdDeleteParameterJDBC");
    EXPECT_EQ(items("lstParamsJDBC").front(), "NEMBRIONSERVER=");
    EXPECT_EQ(text("txtParamJDBC"), "kept");
    // Enter on the list does what a click does.
    params()->setCurrentRow(1);
    set("txtParamJDBC", "");
    QTest::keyClick(params(), Qt::Key_Return);
    EXPECT_EQ(text("txtParamJDBC"), "NBX_AUTOFREE");

    // "View Current URL"; the options change colours only, and leave the URL and the password.
    fill(
        "txtHostJDBC=server1|txtPortJDBC=5000|txtDBNameJDBC=demo|txtParamJDBC=NEMBRIONSERVER|"
        "txtParamValueJDBC=srv1");
    click("cmdAddParameterJDBC");
    click("cmdBuildJDBC");
    const std::string url = "jdbc:nembrion-sqli://server1:5000/demo:NEMBRIONSERVER=srv1;";
    EXPECT_EQ(text("txtConURLJDBC"), url);
    click("optStringURLJDBC");
    click("optBuildURLJDBC");
    EXPECT_EQ(text("txtConURLJDBC"), url);
    EXPECT_TRUE(window->control("txtPassJDBC")->isEnabled());
}

// Pings through the real class against H2: the report without the password, every shape that the
// command line can take, and the program's own class whatever CLASSPATH and the current directory
// hold.
TEST_F(JdbcTabTest, PingsThroughTheRealClassNeverShowThePasswordNorWriteElsewhere) {
    for (const char* jar : {VIRELO_JDBC_JAR, "/usr/share/java/h2.jar"}) {
        if (!fs::exists(jar)) {
            GTEST_SKIP() << jar << " is missing";
        }
    }
    // Build mode: the URL comes from the fields and is not written into the URL box.
    fill(
        "cmbDriverClassJDBC=org.h2.Driver|cmbProtocolJDBC=jdbc:h2|txtDBNameJDBC=mem:built|"
        "txtUserJDBC=sa|txtPassJDBC=s3cret-pw");
    click("cmdConnectCompJDBC");
    const std::string report = pane();
    EXPECT_THAT(report, StartsWith(pathLines() + "\r\n"));
    for (const char* expected :
         {" : URL: jdbc:h2:mem:built\r\n", " : User: sa\r\n", " : Password given\r\n",
          " : Connecting (VireloJDBC gives up after 30 s without an answer", " : Connected\r\n",
          " : Database: H2 ", " : JDBC version: 4.", " : Connected as user: SA\r\n",
          " : Connection closed"}) {
        EXPECT_THAT(report, HasSubstr(expected));
    }
    EXPECT_THAT(report + allLogs(), Not(HasSubstr("s3cret-pw")));
    EXPECT_EQ(text("txtConURLJDBC"), "");
    EXPECT_TRUE(window->pane("txtMessagesJDBC")->textCursor().atEnd());

    // Pressed again: only the second report, under fresh PATH lines.
    click("cmdConnectCompJDBC");
    const std::string again = pane();
    EXPECT_THAT(again, StartsWith(pathLines()));
    const auto first = again.find("VireloJDBC received");
    EXPECT_NE(first, std::string::npos) << again;
    EXPECT_EQ(first, again.rfind("VireloJDBC received")) << again;

    // Every shape of the command line: no password (each holds "Pw-") reaches the pane or any
    // file, and nothing is written outside the run's own log.
    const std::string h2 = "jdbc:h2:" + temp.file("h2/db");
    const struct {
        const char *driver, *url, *user, *password, *expected;  // the pane's texts, split at |
    } shapes[] = {
        {"org.h2.Driver", "jdbc:h2:mem:a", "", "Pw-1", " : User: (none)\r\n| : Connected\r\n"},
        {"org.h2.Driver", "jdbc:h2:mem:a", "sa\"x", "Pw-2", " : User: (none)\r\n"},
        {"", "not-jdbc", "sa", "Pw-3", " : No driver class was given"},
        {"org.h2.Driver", "jdbc:h2:mem:a", "john smith", "two Pw-5",
         " : User: john smith (it holds blanks, so it reached VireloJDBC as 2 arguments"
         "| : Password given (it holds blanks"},
        {"java.lang.String", "jdbc:none://u:Pw-6@host/db;password=Url;Pw-7;7;PWD = Pw-8", "sa",
         "Pw-10", " : URL: jdbc:none://u:########@host/db;password=########;PWD = ########\r\n"},
        {"java.lang.String", "jdbc:none:a\r\nb;pwd=Pw-11\nc", "sa", "",
         " : URL: jdbc:none:a\\r\\nb;pwd=########\r\n"},
        // A database file made with one password refuses another.
        {"org.h2.Driver", h2.c_str(), "sa", "Pw-13", " : Connected\r\n"},
        {"org.h2.Driver", h2.c_str(), "sa", "Pw-14",
         " : SQLException: SQLSTATE 28000, vendor code 28000: Wrong user name or password"},
    };
    for (const auto& shape : shapes) {
        ping(shape.driver, shape.url, shape.user, shape.password);
        for (const std::string& expected : test::Split(shape.expected)) {
            EXPECT_THAT(pane(), HasSubstr(expected));
        }
        EXPECT_THAT(pane() + allLogs(), Not(HasSubstr("Pw-")));
    }
    EXPECT_TRUE(fs::is_empty(temp.file("cwd"))) << "the class wrote outside its log";

    // A double quote in TEMP: the log file's path cannot be one argument, and nothing is echoed.
    {
        const std::string quoted = temp.file("q\"dir");
        fs::create_directory(quoted);
        test::ScopedEnv tempWithQuote("TEMP", quoted);
        ping("org.h2.Driver", "jdbc:h2:mem:a", "sa", "Pw-12");
        EXPECT_THAT(pane(),
                    HasSubstr(" : The log file's path did not reach VireloJDBC as one argument"));
        EXPECT_THAT(pane(), Not(HasSubstr("Pw-12")));
        EXPECT_THAT(pane(), Not(HasSubstr(" sa")));
    }

    // Without CLASSPATH; a class of the same name in the current directory is never run.
    test::ScopedEnv noClassPath("CLASSPATH", std::nullopt);
    temp.write("cwd/VireloJDBC.class", "not a class");
    ping("org.h2.Driver", "jdbc:h2:mem:x", "sa", "pw");
    EXPECT_THAT(pane(), StartsWith(pathLines(""))) << "the pane shows the user's variable";
    EXPECT_THAT(pane(), HasSubstr(" : ClassNotFoundException: org.h2.Driver was not found on the "
                                  "CLASSPATH (" VIRELO_JDBC_JAR ")"));
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace virelo::ui
