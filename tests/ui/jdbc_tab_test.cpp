// The JDBC tab on the real window, with a real JVM running the test class against H2 in memory
// and against a PostgreSQL server on 127.0.0.1 started by the test.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "jdbc/JdbcLaunch.h"
#include "support/PostgresServer.h"
#include "support/WindowFixture.h"
#include "ui/ColourCue.h"
#include "ui/tabs/JdbcTab.h"

namespace virelo::ui {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::string>;

Items ListItems(const QListWidget* list) {
    Items items;
    for (int i = 0; i < list->count(); ++i) {
        items.push_back(list->item(i)->text().toStdString());
    }
    return items;
}

Items ComboItems(const QComboBox* combo) {
    Items items;
    for (int i = 0; i < combo->count(); ++i) {
        items.push_back(combo->itemText(i).toStdString());
    }
    return items;
}

class JdbcTabTest : public test::WindowFixture {
protected:
    static constexpr const char* kClassPath =
        VIRELO_JDBC_JAR ":/usr/share/java/h2.jar:/usr/share/java/postgresql.jar";

    void SetUp() override { window = open(); }

    QLineEdit* edit(const char* name) { return window->control<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return window->control<QComboBox>(name); }
    QListWidget* params() { return window->control<QListWidget>("lstParamsJDBC"); }
    std::string pane() { return window->pane("txtMessagesJDBC")->text(); }
    std::string pathLines() {
        return std::string("PATH = ") + std::getenv("PATH") + "\r\nCLASSPATH = " + kClassPath +
               "\r\n";
    }
    void requireJvm() {
        for (const char* jar : {VIRELO_JDBC_JAR, "/usr/share/java/h2.jar"}) {
            if (!std::filesystem::exists(jar)) {
                GTEST_SKIP() << jar << " is missing";
            }
        }
    }
    // A ping with a typed URL, as with "Connection URL:" selected.
    void ping(const std::string& driver, const std::string& url, const std::string& user,
              const std::string& password) {
        window->control<QRadioButton>("optStringURLJDBC")->setChecked(true);
        window->pane("txtConURLJDBC")->setText(url);
        combo("cmbDriverClassJDBC")->setEditText(QString::fromStdString(driver));
        edit("txtUserJDBC")->setText(QString::fromStdString(user));
        edit("txtPassJDBC")->setText(QString::fromStdString(password));
        window->control<QPushButton>("cmdConnectCompJDBC")->click();
    }
    // Every file under TEMP, whatever its name.
    std::string allLogs() {
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), {});
            }
        }
        return text;
    }

    test::ScopedEnv classPath{"CLASSPATH", std::string(kClassPath)};
    std::unique_ptr<frmVIRELO> window;
};

TEST_F(JdbcTabTest, StartUpFillsTheFixedListsAndThePathLines) {
    EXPECT_EQ(pane(), pathLines());
    EXPECT_EQ(combo("cmbDriverClassJDBC")->currentText(), "com.nembrion.jdbc.NbxDriver");
    EXPECT_EQ(ComboItems(combo("cmbDriverClassJDBC")),
              (Items{"com.nembrion.jdbc.NbxDriver", "COM.orvane.qb7.jdbc.app.QB7Driver",
                     "COM.orvane.qb7.jdbc.net.QB7Driver"}));
    EXPECT_EQ(combo("cmbProtocolJDBC")->currentText(), "jdbc:nembrion-sqli");
    EXPECT_EQ(ComboItems(combo("cmbProtocolJDBC")), (Items{"jdbc:nembrion-sqli", "jdbc:qb7"}));
    EXPECT_EQ(ListItems(params()), (Items{"NEMBRIONSERVER=", "NBX_AUTOFREE=", "TRACE=",
                                          "TRACEFILE=", "PROTOCOLTRACE=", "PROTOCOLTRACEFILE="}));
    const Items protocols{"kasoctcp", "kbsoctcp", "kbsocspx", "kasocspx", "kcsoctcp",
                          "kcsocspx", "kcipcip",  "kbipcnmp", "kaipcnmp"};
    for (const char* name : {"cboProtocolCon", "cboADOProtocol"}) {
        EXPECT_EQ(ComboItems(combo(name)), protocols) << name;
        EXPECT_EQ(combo(name)->currentText(), "") << name << " gets no initial text";
    }
    EXPECT_EQ(BackColour(window->control("txtConURLJDBC")), SysColour::Menu);
    EXPECT_EQ(BackColour(window->control("txtHostJDBC")), SysColour::Window);
}

TEST_F(JdbcTabTest, ParameterListEditingKeepsTheEditedTexts) {
    params()->setCurrentRow(2);
    EXPECT_EQ(edit("txtParamJDBC")->text(), "TRACE");
    EXPECT_EQ(edit("txtParamValueJDBC")->text(), "");

    edit("txtParamJDBC")->setText("TRACEFILE");
    edit("txtParamValueJDBC")->setText("/tmp/trace a=b");
    window->control<QPushButton>("cmdAddParameterJDBC")->click();
    EXPECT_EQ(ListItems(params()).front(), "TRACEFILE=/tmp/trace a=b");
    EXPECT_EQ(params()->count(), 6);
    EXPECT_EQ(edit("txtParamJDBC")->text(), "TRACEFILE");
    EXPECT_EQ(edit("txtParamValueJDBC")->text(), "/tmp/trace a=b");

    edit("txtParamJDBC")->setText("");
    window->control<QPushButton>("cmdAddParameterJDBC")->click();
    EXPECT_EQ(params()->count(), 6) << "an empty name is ignored";

    window->control<QPushButton>("cmdDeleteParameterJDBC")->click();
    EXPECT_EQ(params()->count(), 6) << "nothing selected, nothing deleted";
    params()->setCurrentRow(0);
    edit("txtParamJDBC")->setText("kept");
    window->control<QPushButton>("cmdDeleteParameterJDBC")->click();
    EXPECT_EQ(ListItems(params()).front(), "NEMBRIONSERVER=");
    EXPECT_EQ(edit("txtParamJDBC")->text(), "kept");

    // Enter on the list does what a click does.
    params()->setCurrentRow(1);
    edit("txtParamJDBC")->setText("");
    QTest::keyClick(params(), Qt::Key_Return);
    EXPECT_EQ(edit("txtParamJDBC")->text(), "NBX_AUTOFREE");
}

TEST_F(JdbcTabTest, ViewCurrentUrlAndTheColourCues) {
    combo("cmbProtocolJDBC")->setEditText("jdbc:nembrion-sqli");
    edit("txtHostJDBC")->setText("server1");
    edit("txtPortJDBC")->setText("5000");
    edit("txtDBNameJDBC")->setText("demo");
    window->jdbcTab().SetParameter("NEMBRIONSERVER", "srv1");
    const std::string url = "jdbc:nembrion-sqli://server1:5000/demo:NEMBRIONSERVER=srv1;";
    window->control<QPushButton>("cmdBuildJDBC")->click();
    EXPECT_EQ(window->pane("txtConURLJDBC")->text(), url);

    // The options change colours only, including those of fields the ping still reads.
    window->control<QRadioButton>("optStringURLJDBC")->click();
    EXPECT_EQ(BackColour(window->control("txtConURLJDBC")), SysColour::Window);
    EXPECT_EQ(BackColour(window->control("txtPassJDBC")), SysColour::Menu);
    EXPECT_TRUE(window->control("txtPassJDBC")->isEnabled());
    window->control<QRadioButton>("optBuildURLJDBC")->click();
    EXPECT_EQ(BackColour(window->control("txtConURLJDBC")), SysColour::Menu);
    EXPECT_EQ(BackColour(window->control("txtHostJDBC")), SysColour::Window);
    EXPECT_EQ(window->pane("txtConURLJDBC")->text(), url);
}

TEST_F(JdbcTabTest, PingAgainstH2ShowsTheReportWithoutThePassword) {
    requireJvm();
    // Build mode: the URL comes from the fields and is not written into the URL box.
    combo("cmbDriverClassJDBC")->setEditText("org.h2.Driver");
    combo("cmbProtocolJDBC")->setEditText("jdbc:h2");
    edit("txtDBNameJDBC")->setText("mem:built");
    edit("txtUserJDBC")->setText("sa");
    edit("txtPassJDBC")->setText("s3cret-pw");
    window->control<QPushButton>("cmdConnectCompJDBC")->click();
    const std::string report = pane();
    EXPECT_EQ(report.rfind(pathLines() + "\r\n", 0), 0u) << report;
    for (const char* expected :
         {" : URL: jdbc:h2:mem:built\r\n", " : User: sa\r\n", " : Password: given\r\n",
          " : Connecting (VireloJDBC gives up after 30 s without an answer", " : Connected\r\n",
          " : Database: H2 ", " : JDBC version: 4.", " : Connected as user: SA\r\n",
          " : Connection closed"}) {
        EXPECT_NE(report.find(expected), std::string::npos) << expected << " in\n" << report;
    }
    EXPECT_EQ(report.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(allLogs().find("s3cret-pw"), std::string::npos) << "no password in any log";
    EXPECT_EQ(window->pane("txtConURLJDBC")->text(), "");
    EXPECT_TRUE(window->pane("txtMessagesJDBC")->textCursor().atEnd());
    EXPECT_TRUE(boxes.boxes.empty());

    // Pressed again: only the second report, under fresh PATH lines.
    window->control<QPushButton>("cmdConnectCompJDBC")->click();
    const std::string again = pane();
    EXPECT_EQ(again.rfind(pathLines(), 0), 0u);
    std::size_t reports = 0;
    for (auto at = again.find("VireloJDBC received"); at != std::string::npos;
         at = again.find("VireloJDBC received", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u);
}

// One way of filling the tab, what the report must say, and what it must never show.
struct Shape {
    const char* driver;
    std::string url;
    const char* user;
    const char* password;
    std::vector<std::string> expected;
    std::vector<std::string> secrets;
};

// Every shape that the command line can take, run through the real class: the password never
// reaches the pane or any file, and nothing is written outside the run's own log file.
TEST_F(JdbcTabTest, NoArgumentShapeShowsThePasswordOrWritesElsewhere) {
    requireJvm();
    const Shape shapes[] = {
        {"org.h2.Driver",
         "jdbc:h2:mem:a",
         "",
         "Shape-Pw-1",
         {" : User: (none)\r\n", " : Password: given\r\n", " : Connected\r\n"},
         {"Shape-Pw-1"}},
        {"org.h2.Driver",
         "jdbc:h2:mem:a",
         "sa\"x",
         "Shape-Pw-2",
         {" : User: (none)\r\n", " : Password: given\r\n"},
         {"Shape-Pw-2"}},
        {"", "not-jdbc", "sa", "Shape-Pw-3", {" : No driver class was given"}, {"Shape-Pw-3"}},
        {"", "", "sa", "Shape-Pw-4", {" : No driver class was given"}, {"Shape-Pw-4"}},
        {"org.h2.Driver",
         "jdbc:h2:mem:a",
         "john smith",
         "two Shape-Pw-5",
         {" : User: john smith (it holds blanks, so it reached VireloJDBC as 2 arguments",
          " : Password: given (it holds blanks"},
         {"Shape-Pw-5"}},
        {"java.lang.String",
         "jdbc:none://u:Url-Pw-6@host/db;password=Url;Pw;7;PWD=Url-Pw-8;PASSWORD = Url-Pw-9",
         "sa",
         "Shape-Pw-10",
         {" : URL: jdbc:none://u:****@host/db;password=****;PWD=****;PASSWORD = ****\r\n",
          "No suitable driver found for jdbc:none://u:****@host/db;password=****;PWD=****;"},
         {"Url-Pw-6", "Url;Pw;7", "Pw;7", "Url-Pw-8", "Url-Pw-9", "Shape-Pw-10"}},
        {"java.lang.String",
         "jdbc:none:a\r\nb;pwd=Url-Pw-11\nc",
         "sa",
         "",
         {" : URL: jdbc:none:a\\r\\nb;pwd=****\r\n"},
         {"Url-Pw-11"}},
    };
    fs::create_directory(temp.file("cwd"));
    const fs::path startDir = fs::current_path();
    fs::current_path(temp.file("cwd"));
    for (const Shape& shape : shapes) {
        ping(shape.driver, shape.url, shape.user, shape.password);
        for (const std::string& expected : shape.expected) {
            EXPECT_NE(pane().find(expected), std::string::npos) << expected << " in\n" << pane();
        }
        for (const std::string& secret : shape.secrets) {
            EXPECT_EQ(pane().find(secret), std::string::npos) << secret << " in\n" << pane();
            EXPECT_EQ(allLogs().find(secret), std::string::npos) << secret << " in a log";
        }
    }
    fs::current_path(startDir);
    EXPECT_TRUE(fs::is_empty(temp.file("cwd"))) << "the class wrote outside its log";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(JdbcTabTest, ADoubleQuoteInTempFailsCleanly) {
    requireJvm();
    const std::string quoted = temp.file("q\"dir");
    fs::create_directory(quoted);
    test::ScopedEnv tempWithQuote("TEMP", quoted);
    ping("org.h2.Driver", "jdbc:h2:mem:a", "sa", "Shape-Pw-12");
    EXPECT_NE(pane().find(" : The log file's path did not reach VireloJDBC as one argument"),
              std::string::npos)
        << pane();
    EXPECT_EQ(pane().find("Shape-Pw-12"), std::string::npos) << pane();
    EXPECT_EQ(pane().find(" sa"), std::string::npos) << "no argument is echoed:\n" << pane();
}

TEST_F(JdbcTabTest, TheProgramsOwnClassRunsWithoutCLASSPATHAndNoStrayOne) {
    requireJvm();
    // A class of the same name in the current directory is never run.
    fs::create_directory(temp.file("cwd"));
    std::ofstream(temp.file("cwd/VireloJDBC.class")) << "not a class";
    const fs::path startDir = fs::current_path();
    fs::current_path(temp.file("cwd"));
    test::ScopedEnv noClassPath("CLASSPATH", std::nullopt);
    ping("org.h2.Driver", "jdbc:h2:mem:x", "sa", "pw");
    fs::current_path(startDir);
    EXPECT_EQ(
        pane().rfind(std::string("PATH = ") + std::getenv("PATH") + "\r\nCLASSPATH = \r\n", 0), 0u)
        << "the pane shows the user's variable";
    EXPECT_NE(pane().find(" : ClassNotFoundException: org.h2.Driver was not found on the "
                          "CLASSPATH (" VIRELO_JDBC_JAR ")"),
              std::string::npos)
        << pane();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(JdbcTabTest, JavaMissingFromPathShowsTheLaunchBox) {
    test::ScopedEnv noJava("PATH", temp.file("no-such-dir"));
    ping("org.h2.Driver", "jdbc:h2:mem:x", "sa", "pw");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, jdbc::JavaLaunchFailureText(2));
    EXPECT_EQ(boxes.boxes[0].title, "VIRELO");
    EXPECT_EQ(pane(),
              "PATH = " + temp.file("no-such-dir") + "\r\nCLASSPATH = " + kClassPath + "\r\n");
}

TEST_F(JdbcTabTest, PostgresqlWrongPasswordReportsSqlState28P01) {
    requireJvm();
    test::PostgresServer server;
    if (!server.running()) {
        GTEST_SKIP() << "no PostgreSQL server for this test: " << server.reason;
    }
    const std::string url =
        "jdbc:postgresql://127.0.0.1:" + std::to_string(server.port) + "/postgres";
    ping("org.postgresql.Driver", url, "tester", "wrong-pw");
    EXPECT_NE(pane().find("SQLException: SQLSTATE 28P01"), std::string::npos) << pane();
    EXPECT_EQ(pane().find("wrong-pw"), std::string::npos);

    ping("org.postgresql.Driver", url, "tester", "right-pw");
    EXPECT_NE(pane().find(" : Database: PostgreSQL 15."), std::string::npos) << pane();
    EXPECT_NE(pane().find(" : Connected as user: tester\r\n"), std::string::npos) << pane();
    EXPECT_EQ(allLogs().find("right-pw"), std::string::npos);
}

}  // namespace
}  // namespace virelo::ui
