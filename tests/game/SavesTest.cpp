/*
 * Checks how typed saves are laid over PlayerPrefs in a real file: the kind and text each type is
 * stored as, what unfitting text or kinds read as, and what survives a reopen, a process that ends
 * abruptly, or an open batch. Tests write through saves_, look at the raw entries through prefs_,
 * and call Reopen to read the file afresh. Errors reported by the fixture's store are gathered
 * during the test and fail it at teardown.
 */
#include "foundation/Saves.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "PrefsOnDisk.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using engine::PrefKind;
using game::Saves;

class SavesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/rr-saves-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.db";
        Reopen();
    }
    void TearDown() override {
        // Saves refers to the prefs object, so it goes first. Both are closed before their
        // directory is removed, and errors_ is checked last so that an error raised while closing
        // counts too.
        saves_.reset();
        prefs_.reset();
        fs::remove_all(dir_);
        EXPECT_THAT(errors_, ::testing::IsEmpty());
    }
    // Both old objects are dropped before the file is opened again, so later reads come from the
    // file and not from values still held in memory.
    void Reopen() {
        saves_.reset();
        prefs_.reset();
        prefs_ = std::make_unique<PlayerPrefs>(
            file_, [this](const std::string& m) { errors_.push_back(m); });
        saves_ = std::make_unique<Saves>(*prefs_);
    }

    fs::path dir_;
    fs::path file_;
    // Declared before prefs_, whose error callback writes here, and therefore destroyed after it.
    std::vector<std::string> errors_;
    std::unique_ptr<PlayerPrefs> prefs_;
    std::unique_ptr<Saves> saves_;
};

using Typed = std::variant<int, int64_t, float, std::string, bool>;

void Add(Saves& saves, const std::string& key, const Typed& value) {
    // Exactly one branch is compiled for each alternative, so an int can't slip into AddLong by
    // conversion.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) saves.AddInt(key, v);
            if constexpr (std::is_same_v<T, int64_t>) saves.AddLong(key, v);
            if constexpr (std::is_same_v<T, float>) saves.AddFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) saves.AddString(key, v);
            if constexpr (std::is_same_v<T, bool>) saves.AddBool(key, v);
        },
        value);
}

// Reads key with the getter of the same type as like.
Typed Get(const Saves& saves, const std::string& key, const Typed& like) {
    // The case numbers follow the order of the alternatives in Typed, with bool as the default.
    // Reordering the variant means changing them too.
    switch (like.index()) {
        case 0:
            return saves.GetInt(key);
        case 1:
            return saves.GetLong(key);
        case 2:
            return saves.GetFloat(key);
        case 3:
            return saves.GetString(key);
        default:
            return saves.GetBool(key);
    }
}

struct Encoding {
    std::string key;
    Typed value;
    PrefKind kind;
    // The exact text expected in the store, which pins the file format and not just the round
    // trip.
    std::string raw;
};

// Longs and bools are stored as strings: int64_t 0 becomes "0" and true becomes "1", while int and
// float have kinds of their own. An empty string still makes an entry, unlike a missing key.
const std::vector<Encoding> kEncodings = {
    {"current_level", 2, PrefKind::Int, "2"},
    {"int_min", std::numeric_limits<int>::min(), PrefKind::Int, "-2147483648"},
    {"gold", int64_t{0}, PrefKind::String, "0"},
    {"gem", int64_t{-1}, PrefKind::String, "-1"},
    {"long_max", std::numeric_limits<int64_t>::max(), PrefKind::String, "9223372036854775807"},
    {"long_min", std::numeric_limits<int64_t>::min(), PrefKind::String, "-9223372036854775808"},
    {"sound_value", 1.0f, PrefKind::Float, "1"},
    {"sfx_value", 0.3f, PrefKind::Float, "0.3"},
    {"Language", std::string("Russian"), PrefKind::String, "Russian"},
    {"equipment_slot_0", std::string(), PrefKind::String, ""},
    {"utf8", std::string("Русский ✓"), PrefKind::String, "Русский ✓"},
    {"first_open_game", true, PrefKind::String, "1"},
    {"tutor_completed", false, PrefKind::String, "0"},
};

TEST_F(SavesTest, EncodingsAndDefaultsReadBackInAnotherProcess) {
    // The parent closes its store before forking, so the child doesn't inherit an open one.
    saves_.reset();
    prefs_.reset();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child can't report through GoogleTest, so a store error becomes exit code 2, which
        // the parent's status check turns into a failure.
        PlayerPrefs prefs(file_, [](const std::string&) { _exit(2); });
        Saves saves(prefs);
        for (const auto& e : kEncodings) Add(saves, e.key, e.value);
        // _exit skips destructors, so the values must have reached the file by the time each Add
        // returned.
        _exit(0);  // no clean close
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Reopen();
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.key);
        // Variants compare equal only if they hold the same type, so this checks the type as well
        // as the value.
        EXPECT_EQ(Get(*saves_, e.key, e.value), e.value);
        const auto entry = prefs_->Entry(e.key);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->kind, e.kind);
        EXPECT_EQ(entry->value, e.raw);
    }
    EXPECT_EQ(saves_->GetInt("missing"), 0);
    EXPECT_EQ(saves_->GetLong("missing"), 0);
    EXPECT_EQ(saves_->GetFloat("missing"), 0.0f);
    EXPECT_EQ(saves_->GetString("missing"), "");
    EXPECT_FALSE(saves_->GetBool("missing"));
    // Reading a missing key must not create it.
    EXPECT_FALSE(prefs_->HasKey("missing"));
}

// Stored text as another writer (the driver's setpref, an old build) may have left it.
struct Decode {
    std::string raw;
    bool asBool;
    int64_t asLong;
};

// The whole text must be a number that fits 64 bits, or it reads as 0. A bool is true when that
// number is 1, so "01" and "+1" count but "2" does not. 4294967297 is 2^32 + 1: cut to 32 bits it
// would be 1 and wrongly read as true.
const std::vector<Decode> kDecodes = {
    {"1", true, 1},
    {"0", false, 0},
    {"2", false, 2},
    {"-1", false, -1},
    {"01", true, 1},
    {"+1", true, 1},
    {"+-1", false, 0},
    {"1.0", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"true", false, 0},
    {"", false, 0},
    {"12abc", false, 0},
    {"4294967297", false, 4294967297},
    {"9223372036854775807", false, std::numeric_limits<int64_t>::max()},
    {"9223372036854775808", false, 0},
    {"-9223372036854775809", false, 0},
};

TEST_F(SavesTest, StoredTextDecodesOrReadsAsDefault) {
    for (const auto& d : kDecodes) {
        SCOPED_TRACE("'" + d.raw + "'");
        prefs_->SetString("k", d.raw);
        EXPECT_EQ(saves_->GetBool("k"), d.asBool);
        EXPECT_EQ(saves_->GetLong("k"), d.asLong);
    }
}

TEST_F(SavesTest, KeyOfAnotherKindReadsAsDefault) {
    // The value 1 is chosen because its text would read as true if the kind were ignored.
    saves_->AddInt("n", 1);
    EXPECT_FALSE(saves_->GetBool("n"));
    EXPECT_EQ(saves_->GetLong("n"), 0);
    EXPECT_EQ(saves_->GetString("n"), "");
    EXPECT_EQ(saves_->GetFloat("n"), 0.0f);
    // A write under the same key replaces the kind too, so the int getter falls back to 0.
    saves_->AddLong("n", 7);
    EXPECT_EQ(saves_->GetInt("n"), 0);
    EXPECT_EQ(saves_->GetLong("n"), 7);
}

TEST_F(SavesTest, RemoveAndDeleteAllLastAcrossReopen) {
    saves_->AddInt("barrack_0_level", 3);
    saves_->AddBool("barrack_0_open", true);
    saves_->AddLong("gem", 50);
    saves_->RemoveSave("barrack_0_level");
    EXPECT_EQ(saves_->GetInt("barrack_0_level"), 0);
    Reopen();
    EXPECT_EQ(saves_->GetInt("barrack_0_level"), 0);
    EXPECT_TRUE(saves_->GetBool("barrack_0_open"));
    saves_->DeleteSaves();
    Reopen();
    EXPECT_FALSE(saves_->GetBool("barrack_0_open"));
    EXPECT_EQ(saves_->GetLong("gem"), 0);
    // Default values can't tell a deleted key from a stored 0 or false, so the key list is checked
    // as well.
    EXPECT_TRUE(prefs_->Keys().empty());
}

TEST_F(SavesTest, BatchCommitsTogether) {
    saves_->AddLong("gold", 900);
    {
        // The batch must be a named object: it commits at the closing brace, and a temporary would
        // end on this very line.
        auto batch = saves_->Batch();
        saves_->AddLong("gold", 0);
        saves_->AddBool("barrack_0_open", false);
        saves_->AddInt("current_level", 1);
        EXPECT_EQ(saves_->GetLong("gold"), 0);
        // Reads through saves_ already see 0, while a second store opened on a copy of the file
        // still sees 900.
        EXPECT_EQ(Saves(*OpenCopyAsOnDisk(file_)).GetLong("gold"), 900);
    }
    Reopen();
    EXPECT_EQ(saves_->GetLong("gold"), 0);
    // false is also the default, so only the key's presence proves that the batch wrote it.
    EXPECT_TRUE(prefs_->HasKey("barrack_0_open"));
    EXPECT_FALSE(saves_->GetBool("barrack_0_open"));
    EXPECT_EQ(saves_->GetInt("current_level"), 1);
}

}  // namespace
