#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.hpp"
#include "TutorKeys.hpp"

// Runs the real binary headless with a script, as a user or a bot would.
struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> answers;
    std::string err;
    std::string out;
    // Error lines on standard error.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("[Error]", 0) == 0) lines.push_back(l);
        return lines;
    }
};

class ScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = TestFolder("rr-scn");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path data() const { return dir / "data"; }

    // A copy of the shipped content that a test may change.
    std::filesystem::path CopyContent() {
        const auto target = dir / "content";
        std::filesystem::copy(RR_TEST_CONTENT_DIR, target,
                              std::filesystem::copy_options::recursive);
        return target;
    }

    // Each damage applied to a fresh copy of Level_0's map must stop the game with one error line
    // that contains `expected`, and a non-zero exit.
    struct MapFault {
        std::function<void(nlohmann::json&)> damage;
        std::string expected;
    };
    void ExpectMapFaultsFailTheLoad(const std::vector<MapFault>& faults) {
        for (const auto& f : faults) {
            std::filesystem::remove_all(dir / "content");
            const auto content = CopyContent();
            const auto file = content / "levels/Level_0.tmj";
            nlohmann::json map = nlohmann::json::parse(std::ifstream(file));
            f.damage(map);
            std::ofstream(file) << map.dump(1);
            auto r = Run("advance 10\nscene\n", "--content-dir '" + content.string() + "'");
            EXPECT_NE(r.exitCode, 0) << f.expected;
            const auto errors = r.ErrorLines();
            ASSERT_EQ(errors.size(), 1u) << r.err;
            EXPECT_NE(errors[0].find(f.expected), std::string::npos) << errors[0];
        }
    }

    // The first level's new-equipment panel covers the screen at its first start; a test about
    // something else marks it as seen in the data folder first.
    void MarkNewEquipmentSeen() {
        const RunResult r = Run("setpref first_open_level_0 string 1\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // The guided steps lock all but one control on a fresh data folder; a test about something
    // else marks the guided phase done first.
    void MarkTutorialDone() {
        std::string script;
        for (const char* key : kTutorDoneKeys)
            script += std::string("setpref ") + key + " string 1\n";
        const RunResult r = Run(script + "quit\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // `shell` runs before the binary in the same shell (limits, traps).
    RunResult Run(const std::string& script, const std::string& args = "",
                  const std::string& shell = "") {
        const auto scriptFile = dir / "script.txt";
        std::ofstream(scriptFile) << script;
        const auto outFile = dir / "out.txt", errFile = dir / "err.txt";
        const std::string cmd = shell + "'" + RR_RAMPART_BIN + "' --headless --data-dir '" +
                                data().string() + "' " + args + " --script '" +
                                scriptFile.string() + "' >'" + outFile.string() + "' 2>'" +
                                errFile.string() + "' </dev/null";
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream out(outFile), err(errFile);
        std::stringstream so, se;
        so << out.rdbuf();
        se << err.rdbuf();
        r.out = so.str();
        r.err = se.str();
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            if (l.empty() || l[0] != '{') continue;
            r.answers.push_back(nlohmann::json::parse(l));
        }
        return r;
    }

    static std::map<std::string, nlohmann::json> Prefs(const nlohmann::json& answer) {
        std::map<std::string, nlohmann::json> m;
        for (const auto& p : answer["prefs"]) m[p["key"].get<std::string>()] = p;
        return m;
    }
    std::filesystem::path dir;
};
