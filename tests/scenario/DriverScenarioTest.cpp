#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverSession.hpp"
#include "Rampart.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/ui/Text.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// The driver in this process: answers are parsed from the very text the session prints.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = TestFolder("rr-drv");
        fs::remove_all(dir_);
        fs::create_directories(data());
    }
    void TearDown() override {
        session_.reset();
        fs::remove_all(dir_);
    }
    fs::path data() const { return dir_ / "data"; }
    void Boot() {
        session_ = BootSession(data(), RR_TEST_CONTENT_DIR);
        ASSERT_TRUE(session_);
    }
    json Ask(const std::string& line) { return ::Ask(*session_, line); }
    engine::Engine& E() { return session_->game.engine(); }

    fs::path dir_;
    std::unique_ptr<app::HeadlessSession> session_;
};

// Every command that echoes its input, and the store's and the content's own text: no byte that
// is not UTF-8 reaches an answer, and none ends the session.
TEST_F(DriverTest, TextThatIsNotUtf8NeverBreaksAnAnswer) {
    {
        engine::PlayerPrefs earlier((data() / "prefs.db").string(), nullptr);
        earlier.SetString("stored", "caf\xe9");  // written before lines were checked
    }
    Boot();
    const std::vector<std::string> lines = {
        "\xff",
        "get caf\xe9",
        "tap \xc3",
        "press Canvas/\x80",
        "pref \xed\xa0\x80",      // a surrogate
        "find \xf4\x90\x80\x80",  // past U+10FFFF
        "sdk \xff x y",
        "setpref k string caf\xe9",
        "setpref \xc0\xaf int 1",  // an overlong '/'
        "clock set \xfe",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const json answer = Ask(line);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("not UTF-8"));
    }
    EXPECT_FALSE(E().prefs().HasKey("k"));

    const json stored = Ask("pref stored");
    EXPECT_EQ(stored["value"], "caf\xEF\xBF\xBD");  // U+FFFD for the bad byte
    EXPECT_EQ(Ask("prefs")["ok"], true);

    const json title = Ask("find Title");
    ASSERT_EQ(title["paths"].size(), 1u) << title;
    const std::string path = title["paths"][0];
    E().Find(path)->GetComponent<engine::Text>()->text = "\xe2\x82 broken";
    EXPECT_EQ(Ask("get " + path)["text"], "\xEF\xBF\xBD broken");
    EXPECT_EQ(Ask("scene")["ok"], true);
}

// One number rule and one split for every command.
TEST_F(DriverTest, EveryCommandReadsWordsAndNumbersAlike) {
    Boot();
    // Refused by every command that takes a number, whatever its range.
    const std::vector<std::string> badNumbers = {"+5",   "0x10", "1e999", "inf",     "nan",
                                                 "-nan", "5abc", "1,5",   "5 6",     "--1",
                                                 "",     "1e",   ".",     "\xd9\xa3"};
    const std::vector<std::string> commands = {
        "advance ",         "frames ",       "clock advance ", "setpref k int ",
        "setpref k float ", "drag 0 0 0 0 ", "drag _ 0 0 0 0 "};
    for (const auto& command : commands)
        for (const auto& word : badNumbers) {
            std::string line = command;
            if (const auto at = line.find('_'); at != std::string::npos)
                line.replace(at, 1, word);
            else
                line += word;
            EXPECT_EQ(Ask(line)["ok"], false) << line;
        }
    EXPECT_FALSE(E().prefs().HasKey("k"));

    struct Case {
        std::string line;
        bool ok;
    };
    const Case ranges[] = {
        {"setpref f float 3.4e38", true},    {"setpref f float 1e39", false},
        {"setpref f float -1e39", false},    {"setpref i int -2147483648", true},
        {"setpref i int 2147483648", false}, {"frames 60000001", false},
        {"advance 1000001", false},          {"advance 0.05", true},
        {"drag 0 0 1e39 0 1", false},        {"drag 0 0 10 0 0.1", true},
        {"clock advance -60", true},         {"frames 2", true},
    };
    for (const auto& c : ranges) EXPECT_EQ(Ask(c.line)["ok"], c.ok) << c.line;
    EXPECT_EQ(Ask("pref f")["value"], "3.4e+38");

    // Tabs split as spaces do; a CRLF end and separators at the ends drop; a value keeps its
    // inner separators.
    EXPECT_EQ(Ask("setpref\tname\tstring  two  words\tand a tab \t\r")["ok"], true);
    EXPECT_EQ(Ask("  pref\tname \r")["value"], "two  words\tand a tab");
    EXPECT_EQ(Ask("\tsetpref i int\t7\r")["ok"], true);
    EXPECT_EQ(E().prefs().GetInt("i"), 7);
    EXPECT_FALSE(session_->driver.AnswerLine(" \t# a comment"));
}

TEST_F(DriverTest, AdvanceSaysWhenGameTimeDidNotMove) {
    Boot();
    const json moving = Ask("advance 1");
    EXPECT_EQ(moving["frozen"], false);
    EXPECT_FALSE(moving.contains("why"));

    E().time.timeScale = 0;  // as a full-screen ad holds it
    for (const char* line : {"advance 1", "frames 30"}) {
        const json frozen = Ask(line);
        EXPECT_EQ(frozen["ok"], true) << line;
        EXPECT_EQ(frozen["time"], moving["time"]) << line;
        EXPECT_EQ(frozen["frozen"], true) << line;
        EXPECT_EQ(frozen["why"], "the time scale is 0") << line;
    }
    EXPECT_EQ(Ask("frames 0")["frozen"], false);  // nothing asked, nothing missing
    E().time.timeScale = 1;

    EXPECT_EQ(Ask("quit")["ok"], true);
    const json after = Ask("advance 1");
    EXPECT_EQ(after["frozen"], true);
    EXPECT_EQ(after["why"], "the game has quit");
}

// Moves of the wall clock stay within the dates the store writes and reads back.
TEST_F(DriverTest, ClockMovesStopAtTheDatesTheStoreCanReadBack) {
    Boot();
    const std::string now = Ask("clock")["now"];
    for (const std::string& s : {std::to_string(LLONG_MAX), std::to_string(LLONG_MIN),
                                 std::to_string(400LL * 366 * 86400 * 25)}) {
        const json answer = Ask("clock advance " + s);
        EXPECT_EQ(answer["ok"], false) << s;
        EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("0000 to 9999")) << s;
    }
    EXPECT_EQ(Ask("clock")["now"].get<std::string>().substr(0, 4), now.substr(0, 4));

    struct Case {
        std::string line;
        bool ok;
        std::string now;
    };
    // Steps wide enough that the system clock ticking meanwhile changes no verdict.
    const Case ends[] = {
        {"clock set 9999-12-31T23:59:30Z", true, "9999-12-31T23:59"},
        {"clock advance 60", false, ""},
        {"clock advance 10", true, "9999-12-31T23:59"},
        {"clock set 0000-01-01T00:00:30Z", true, "0000-01-01T00:00"},
        {"clock advance -60", false, ""},
        {"clock advance -10", true, "0000-01-01T00:00"},
    };
    for (const auto& c : ends) {
        const json answer = Ask(c.line);
        EXPECT_EQ(answer["ok"], c.ok) << c.line;
        if (c.ok) {
            EXPECT_THAT(answer["now"].get<std::string>(), ::testing::StartsWith(c.now));
        }
    }
}

TEST_F(DriverTest, AWriteKeptOnlyInMemoryIsNoSuccess) {
    fs::create_directories(data() / "prefs.db");  // the store cannot open its file
    Boot();
    const json answer = Ask("setpref k int 5");
    EXPECT_EQ(answer["ok"], false);
    EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("nothing will be saved"));
    EXPECT_EQ(Ask("pref k")["value"], "5");  // the session itself goes on with it
    EXPECT_EQ(Ask("prefs")["persistent"], false);
}

TEST_F(ScenarioTest, NonUtf8InputIsAnsweredAndTheSessionEndsNormally) {
    auto r = Run("scene\n\xff\nget caf\xe9\nscene\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 4u) << r.out;
    EXPECT_EQ(r.answers[1]["ok"], false);
    EXPECT_EQ(r.answers[3]["scene"], "Boot");
}

TEST_F(ScenarioTest, AScriptThatCannotBeReadFailsTheRun) {
    fs::create_directories(dir / "folder");
    for (const fs::path& script : {dir / "folder", dir / "missing.txt"}) {
        const std::string cmd = std::string("'") + RR_RAMPART_BIN + "' --headless --data-dir '" +
                                data().string() + "' --script '" + script.string() +
                                "' >/dev/null 2>&1 </dev/null";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << script;
        EXPECT_NE(WEXITSTATUS(status), 0) << script;
    }
}

// A file size limit stands in for a full disk: the write that does not fit is refused, and the
// next session has exactly the writes that were answered ok.
TEST_F(ScenarioTest, AWriteTheDiskRefusesAnswersAnError) {
    const std::string big(300000, 'x');
    auto r = Run("advance 1\nsetpref small int 1\nsetpref big string " + big +
                     "\nsetpref small int 2\nquit\n",
                 "", "trap '' XFSZ; ulimit -f 200;");
    ASSERT_EQ(r.answers.size(), 5u) << r.err;
    EXPECT_EQ(r.answers[1]["ok"], true);
    EXPECT_EQ(r.answers[2]["ok"], false);
    EXPECT_THAT(r.answers[2]["error"].get<std::string>(), HasSubstr("not saved"));
    EXPECT_EQ(r.answers[3]["ok"], true);

    auto next = Run("pref small\npref big\nquit\n");
    ASSERT_EQ(next.answers.size(), 3u) << next.err;
    EXPECT_EQ(next.answers[0]["value"], "2");
    EXPECT_EQ(next.answers[1]["exists"], false);
}

}  // namespace
