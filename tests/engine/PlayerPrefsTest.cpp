/*
 * Tests a key-value store kept in a SQLite file from the outside: values go in through one handle
 * and are checked through another, from another process, or in the bytes on disk. The fixture
 * gives each test its own temporary directory, gathers logged errors in one list, and fixes the
 * clock so that time-stamped file names can be predicted. Exclusive stores have to be closed
 * before the next handle can use the file, while shared ones can look at it side by side. Crash
 * tests kill a forked writer; damage tests spoil the file first and expect it to be set aside.
 */
#include "engine/PlayerPrefs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ForkedChild.hpp"
#include "engine/Clock.hpp"
#include "port/BitCast.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using engine::PrefKind;
using engine::PrefsAccess;
using ::testing::HasSubstr;

// A file that cannot be opened gives an empty string and no error, so it is the comparison with
// the expected contents that catches a missing file.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The string's length decides how much is written, not a NUL, so binary data goes out whole. The
// stream is closed, and so flushed, on return, and the caller can open the file right away.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Pseudo-random bytes from a linear congruential generator. The same size and seed give the same
// bytes, so a test can call this again for the expected contents instead of keeping a copy.
std::string Garbage(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (auto& c : s) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat quickly: the lowest
        // one merely alternates.
        c = char(seed >> 16);
    }
    return s;
}

// The stores point back into this fixture: their error callback captures it and they get the clock
// by address. Stores held as locals of a test body are destroyed before TearDown runs, so they are
// closed by the time the directory is removed.
class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/rr-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Stores opened here log into the same list. A test with two of them open has to know which
    // one it provoked, and clears the list between steps.
    std::unique_ptr<PlayerPrefs> Open(const fs::path& file,
                                      PrefsAccess access = PrefsAccess::Exclusive) {
        return std::make_unique<PlayerPrefs>(
            file, [this](const std::string& m) { errors_.push_back(m); }, &clock_, access);
    }
    std::unique_ptr<PlayerPrefs> Open() { return Open(file_); }
    // For tests that look at the file through a second store while the first has it open.
    std::unique_ptr<PlayerPrefs> OpenShared() { return Open(file_, PrefsAccess::Shared); }

    fs::path dir_;
    fs::path file_;
    std::vector<std::string> errors_;
    // Stands still at this instant, which is why the damage tests can spell out the suffix
    // 20261223T093645Z.
    engine::ManualWallClock clock_{*engine::ParseIso8601("2026-12-23T09:36:45Z")};
};

using Value = std::variant<int, float, std::string>;

// One round-trip case. The alternative held by `value` picks the setter; `kind` and `raw` are what
// Entry must report afterwards, with the value spelled as text.
struct Stored {
    std::string key;
    Value value;
    PrefKind kind;
    std::string raw;
};

// The keys must stay distinct, since the number of stored keys is compared with the table's size.
// Finite floats are expected as the shortest text that reads back to the same float: 0.1f as 0.1,
// and the smallest denormal, about 1.4e-45, as 1e-45. Strings with a NUL inside need the explicit
// length, or they would end at the NUL.
const std::vector<Stored>& StoredTable() {
    static const std::vector<Stored> table = {
        {"int_zero", 0, PrefKind::Int, "0"},
        {"int_min", std::numeric_limits<int>::min(), PrefKind::Int, "-2147483648"},
        {"int_max", std::numeric_limits<int>::max(), PrefKind::Int, "2147483647"},
        {"float_tenth", 0.1f, PrefKind::Float, "0.1"},
        {"float_neg_zero", -0.0f, PrefKind::Float, "-0"},
        {"float_denorm", std::numeric_limits<float>::denorm_min(), PrefKind::Float, "1e-45"},
        {"float_max", std::numeric_limits<float>::max(), PrefKind::Float, "3.4028235e+38"},
        {"float_inf", -std::numeric_limits<float>::infinity(), PrefKind::Float, "-inf"},
        {"float_nan", std::numeric_limits<float>::quiet_NaN(), PrefKind::Float, "nan"},
        {"string_empty", std::string(), PrefKind::String, ""},
        {"string_utf8", std::string("Русский ✓"), PrefKind::String, "Русский ✓"},
        {"string_nul", std::string("a\0b", 3), PrefKind::String, std::string("a\0b", 3)},
        {"'); DROP TABLE prefs; --", std::string("x'y\"z"), PrefKind::String, "x'y\"z"},
        {"", 7, PrefKind::Int, "7"},
        {std::string("key\0nul", 7), 8, PrefKind::Int, "8"},
    };
    return table;
}

void Put(PlayerPrefs& prefs, const Stored& s) {
    // get_if gives null unless that alternative is held, so what falls through to the end is a
    // string.
    if (auto* i = std::get_if<int>(&s.value))
        prefs.SetInt(s.key, *i);
    else if (auto* f = std::get_if<float>(&s.value))
        prefs.SetFloat(s.key, *f);
    else
        prefs.SetString(s.key, std::get<std::string>(s.value));
}

// The defaults handed to the getters differ from the table's values, so a getter that falls back
// to its default is caught. A failed ASSERT leaves only this function, and the caller goes on with
// the next row.
void ExpectStored(const PlayerPrefs& prefs, const Stored& s) {
    SCOPED_TRACE("key '" + s.key + "'");
    ASSERT_TRUE(prefs.HasKey(s.key));
    const auto entry = prefs.Entry(s.key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, s.kind);
    EXPECT_EQ(entry->value, s.raw);
    if (auto* i = std::get_if<int>(&s.value)) {
        EXPECT_EQ(prefs.GetInt(s.key, -99), *i);
    } else if (auto* f = std::get_if<float>(&s.value)) {
        // Plain equality will not do: NaN differs from itself, and -0.0f equals 0.0f. Comparing
        // bit patterns keeps the sign of zero in the check.
        const float got = prefs.GetFloat(s.key, -99.0f);
        if (std::isnan(*f))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(port::BitCast<uint32_t>(got), port::BitCast<uint32_t>(*f));
    } else {
        EXPECT_EQ(prefs.GetString(s.key, "default"), std::get<std::string>(s.value));
    }
}

TEST_F(PlayerPrefsTest, ValuesReadBackInAnotherProcess) {
    // The error callback ends the child with status 2. An error while writing therefore stops the
    // report, and one while closing still shows in the exit status.
    Child child = Child::Run([&](int fd) {
        PlayerPrefs prefs(file_, [](const std::string&) { _exit(2); });
        for (const auto& s : StoredTable()) Put(prefs, s);
        Child::Report(fd, 1);
    });
    int done = 0;
    ASSERT_TRUE(child.Next(done));
    int status = 0;
    // The child's store closes when the lambda returns, which is after the report. Opening the
    // file before the child has exited could find it still in use.
    waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto prefs = Open();
    for (const auto& s : StoredTable()) ExpectStored(*prefs, s);
    EXPECT_EQ(prefs->Keys().size(), StoredTable().size());
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

// Written in the order b, c, a, so neither insertion order nor its reverse would pass for sorted
// output.
TEST_F(PlayerPrefsTest, KeysAreSortedWithKindAndRawValue) {
    auto prefs = Open();
    prefs->SetString("b", "text");
    prefs->SetFloat("c", 1.5f);
    prefs->SetInt("a", -3);
    const auto keys = prefs->Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, "a");
    EXPECT_EQ(engine::PrefKindName(keys[0].kind), "int");
    EXPECT_EQ(keys[0].value, "-3");
    EXPECT_EQ(keys[1].key, "b");
    EXPECT_EQ(engine::PrefKindName(keys[1].kind), "string");
    EXPECT_EQ(keys[2].key, "c");
    EXPECT_EQ(engine::PrefKindName(keys[2].kind), "float");
    EXPECT_EQ(keys[2].value, "1.5");
}

// A key has one kind at a time: setting "k" as a string replaces the int, and reading it as a
// number gives the default instead of a conversion. The inner block closes the first store, so the
// second half checks the file, where "k" and "f" make two keys.
TEST_F(PlayerPrefsTest, AnotherKindReplacesTheKeyAndOtherKindsReadAsDefault) {
    {
        auto prefs = Open();
        prefs->SetInt("k", 5);
        prefs->SetString("k", "five");
        EXPECT_EQ(prefs->GetInt("k", -1), -1);
        EXPECT_EQ(prefs->GetFloat("k", -1.0f), -1.0f);
        EXPECT_EQ(prefs->GetString("k"), "five");
        prefs->SetFloat("f", 2.5f);
        EXPECT_EQ(prefs->GetString("f", "none"), "none");
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->Entry("k")->kind, PrefKind::String);
    EXPECT_EQ(prefs->GetInt("k", -1), -1);
    EXPECT_EQ(prefs->GetString("k"), "five");
    EXPECT_EQ(prefs->Keys().size(), 2u);
}

// Each block closes its store, so the next one sees only what reached the file. Deleting a missing
// key must not count as an error, and a store emptied by DeleteAll must still take writes.
TEST_F(PlayerPrefsTest, DeletesPersist) {
    {
        auto prefs = Open();
        for (const char* k : {"a", "b", "c"}) prefs->SetInt(k, 1);
        prefs->DeleteKey("b");
        prefs->DeleteKey("never-there");
    }
    {
        auto prefs = Open();
        EXPECT_TRUE(prefs->HasKey("a"));
        EXPECT_FALSE(prefs->HasKey("b"));
        EXPECT_TRUE(prefs->HasKey("c"));
        prefs->DeleteAll();
        EXPECT_TRUE(prefs->Keys().empty());
        prefs->SetInt("after", 2);
    }
    auto prefs = Open();
    ASSERT_EQ(prefs->Keys().size(), 1u);
    EXPECT_EQ(prefs->GetInt("after"), 2);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

// Each round writes key_i, then the counter, then reports i, so a reported i means that both
// writes had returned. Kinds alternate: key_7 holds the int 7, key_8 the string "v8".
TEST_F(PlayerPrefsTest, KillDuringWritesLosesNoReturnedWrite) {
    Child child = Child::Run([&](int fd) {
        PlayerPrefs prefs(file_, [](const std::string&) { _exit(2); });
        for (int i = 0;; ++i) {
            if (i % 2)
                prefs.SetInt("key_" + std::to_string(i), i);
            else
                prefs.SetString("key_" + std::to_string(i), "v" + std::to_string(i));
            prefs.SetInt("counter", i);
            Child::Report(fd, i);
        }
    });
    std::vector<int> reported;
    // The size is tested first, so that no report is read and then dropped once 300 are in.
    for (int i; reported.size() < 300 && child.Next(i);) reported.push_back(i);
    ASSERT_EQ(reported.size(), 300u) << "the writer died early";
    const int status = child.KillAndWait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Reading until the pipe ends makes reported.back() the child's last report, which the bounds
    // on the counter rely on.
    for (int i; child.Next(i);) reported.push_back(i);  // reported before the kill landed

    auto prefs = Open();
    EXPECT_THAT(errors_, ::testing::IsEmpty());
    for (int i : reported) {
        const std::string key = "key_" + std::to_string(i);
        ASSERT_TRUE(prefs->HasKey(key)) << key;
        if (i % 2)
            EXPECT_EQ(prefs->GetInt(key), i);
        else
            EXPECT_EQ(prefs->GetString(key), "v" + std::to_string(i));
    }
    // The write after the last report may have landed too, not more.
    EXPECT_GE(prefs->GetInt("counter"), reported.back());
    // If the last report was 412, the counter is 412, or 413 when the kill fell between the next
    // counter write and its report.
    EXPECT_LE(prefs->GetInt("counter"), reported.back() + 1);
    // Recovery has to leave a store that takes new writes and keeps them over another close and
    // reopen.
    prefs->SetInt("after_crash", 1);
    prefs.reset();
    EXPECT_EQ(Open()->GetInt("after_crash"), 1);
}

TEST_F(PlayerPrefsTest, KillInsideBatchLeavesTheOldState) {
    Child child = Child::Run([&](int fd) {
        PlayerPrefs prefs(file_, [](const std::string&) { _exit(2); });
        prefs.SetInt("gold", 100);
        prefs.SetInt("barrack_0_open", 1);
        // The two writes above are outside the batch and already committed; they are the state to
        // come back to.
        PlayerPrefs::Batch batch(prefs);
        prefs.SetInt("gold", 0);
        prefs.DeleteKey("barrack_0_open");
        for (int i = 0; i < 50; ++i) prefs.SetInt("new_" + std::to_string(i), i);
        Child::Report(fd, 1);
        // Keeps the process inside the batch. Returning would run the batch's destructor, which
        // commits.
        pause();
    });
    int written = 0;
    ASSERT_TRUE(child.Next(written));
    child.KillAndWait();

    auto prefs = Open();
    EXPECT_THAT(errors_, ::testing::IsEmpty());
    EXPECT_EQ(prefs->GetInt("gold"), 100);
    EXPECT_EQ(prefs->GetInt("barrack_0_open"), 1);
    // Just the two keys from before the batch; a surviving new_ key would raise the count.
    EXPECT_EQ(prefs->Keys().size(), 2u);
}

// Shared access lets a second store look at the file while the batch is open. A BeginBatch and
// EndBatch pair nests just like a Batch object, so its end commits nothing while the outer batch
// is running.
TEST_F(PlayerPrefsTest, NestedBatchesCommitOnceAtTheOutermostEnd) {
    auto prefs = OpenShared();
    {
        PlayerPrefs::Batch outer(*prefs);
        prefs->SetInt("x", 1);
        {
            PlayerPrefs::Batch inner(*prefs);
            prefs->SetInt("y", 2);
        }
        EXPECT_EQ(prefs->GetInt("y"), 2);  // a batch reads its own writes
        EXPECT_FALSE(OpenShared()->HasKey("y")) << "the inner batch committed on its own";
        prefs->BeginBatch();
        prefs->SetInt("z", 3);
        prefs->EndBatch();
        EXPECT_FALSE(OpenShared()->HasKey("z"));
    }
    // The outer scope has ended, so the writes of all three levels become visible to others
    // together.
    auto other = OpenShared();
    EXPECT_EQ(other->GetInt("x"), 1);
    EXPECT_EQ(other->GetInt("y"), 2);
    EXPECT_EQ(other->GetInt("z"), 3);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

// The durable hook (where a browser copies the file out to its database) runs at each Save and
// after each outermost batch that committed: not per plain write, not for an inner batch, not
// for a batch rolled back, and once for a Save asked inside a batch.
TEST_F(PlayerPrefsTest, TheDurableHookRunsAfterSavesAndCommittedBatches) {
    auto prefs = Open();
    int calls = 0;
    prefs->SetOnDurable([&] { ++calls; });
    prefs->SetInt("plain", 1);
    EXPECT_EQ(calls, 0);
    prefs->Save();
    EXPECT_EQ(calls, 1);
    {
        PlayerPrefs::Batch outer(*prefs);
        prefs->SetInt("a", 1);
        {
            PlayerPrefs::Batch inner(*prefs);
            prefs->SetInt("b", 2);
        }
        EXPECT_EQ(calls, 1) << "an inner batch is not the end";
        // Both this Save and the commit fall due when the outer batch ends, yet the count goes
        // from 1 to 2, not to 3.
        prefs->Save();
        EXPECT_EQ(calls, 1) << "a save inside a batch waits for its end";
    }
    EXPECT_EQ(calls, 2);
    try {
        // The batch's destructor runs while the exception unwinds the stack, and then it rolls
        // back instead of committing.
        PlayerPrefs::Batch batch(*prefs);
        prefs->SetInt("lost", 3);
        throw std::runtime_error("left");  // rolled back: nothing new to copy
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(prefs->HasKey("lost"));
}

// The inner batch ends normally, but its DeleteAll is only as final as the outer batch: when that
// one is left by the exception, the deletion is undone along with the outer writes.
TEST_F(PlayerPrefsTest, BatchLeftByExceptionRollsBackOnDiskAndInMemory) {
    auto prefs = OpenShared();
    prefs->SetInt("gold", 5);
    prefs->SetString("slot", "3_1");
    try {
        PlayerPrefs::Batch batch(*prefs);
        prefs->SetInt("gold", 0);
        prefs->SetInt("barrack_1_level", 4);
        {
            PlayerPrefs::Batch inner(*prefs);
            prefs->DeleteAll();
        }
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    // The old handle shows that its own view was restored, the new one that the file was.
    const auto fresh = OpenShared();
    for (const PlayerPrefs* p : {prefs.get(), fresh.get()}) {
        EXPECT_EQ(p->GetInt("gold"), 5);
        EXPECT_EQ(p->GetString("slot"), "3_1");
        EXPECT_FALSE(p->HasKey("barrack_1_level"));
    }
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

// Two shared stores on one file: the holder's open batch makes the other's writes fail.
TEST_F(PlayerPrefsTest, WriteErrorIsLoggedAndLeavesTheKeyUnchanged) {
    auto holder = OpenShared();
    auto blocked = OpenShared();
    blocked->SetInt("b", 1);
    holder->BeginBatch();  // takes the write lock
    holder->SetInt("a", 1);

    // The failed write must not throw, and the store must go on answering 1, the value the file
    // holds, instead of the 2 it could not write.
    EXPECT_NO_THROW(blocked->SetInt("b", 2));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr("'b'"));
    EXPECT_THAT(errors_[0], HasSubstr(file_.string()));
    EXPECT_EQ(blocked->GetInt("b"), 1);

    // A batch that cannot start drops all its writes and says so.
    errors_.clear();
    {
        PlayerPrefs::Batch batch(*blocked);
        blocked->SetInt("c", 3);
        blocked->DeleteKey("b");
    }
    // Only a lower bound, as the refused writes may log too; what matters is that the last message
    // tells the outcome of the whole batch.
    EXPECT_GE(errors_.size(), 2u);
    EXPECT_THAT(errors_.back(), HasSubstr("rolled back"));
    EXPECT_FALSE(blocked->HasKey("c"));
    EXPECT_EQ(blocked->GetInt("b"), 1);

    // Gives up the write lock. The blocked store must then work again without being reopened.
    holder->EndBatch();
    errors_.clear();
    blocked->SetInt("b", 4);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
    auto fresh = OpenShared();
    EXPECT_EQ(fresh->GetInt("a"), 1);
    EXPECT_EQ(fresh->GetInt("b"), 4);
    EXPECT_FALSE(fresh->HasKey("c"));
}

TEST_F(PlayerPrefsTest, AnExclusiveStoreKeepsOtherHandlesOutAndLosesNothing) {
    auto owner = Open();
    owner->SetInt("gold", 1);

    // Opening a locked file does not throw. The second store logs one error and works from memory.
    auto second = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr("cannot open prefs file " + file_.string()));
    EXPECT_FALSE(second->Persistent());
    second->SetInt("gold", 99);  // in memory only
    EXPECT_EQ(second->GetInt("gold"), 99);

    sqlite3* shell = nullptr;
    // sqlite3_open does not read the file yet, so it succeeds even under the owner's lock; the
    // first query is what runs into it.
    ASSERT_EQ(sqlite3_open(file_.c_str(), &shell), SQLITE_OK);
    // The mask reduces an extended result code to its primary one, so variants of "busy" match as
    // well.
    EXPECT_EQ(sqlite3_exec(shell, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr) & 0xff,
              SQLITE_BUSY);
    sqlite3_close(shell);

    owner->SetInt("gold", 2);
    owner.reset();
    second.reset();
    // A locked file is not a damaged one, so nothing may have been moved aside.
    for (const auto& f : fs::directory_iterator(dir_))
        EXPECT_EQ(f.path().filename().string().find(".broken-"), std::string::npos) << f.path();
    errors_.clear();
    // Must be the owner's 2; the 99 set in the second store was never meant to reach the file.
    EXPECT_EQ(Open()->GetInt("gold"), 2);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

TEST_F(PlayerPrefsTest, SaveMovesCommittedWritesIntoTheMainFile) {
    auto prefs = Open();
    prefs->SetInt("gold", 42);
    const fs::path copy = dir_ / "copy.db";
    // The main file alone, as power loss might leave it: the write still lives in the log.
    fs::copy_file(file_, copy);
    EXPECT_FALSE(Open(copy)->HasKey("gold"));
    // copy_file throws if its target exists, so the copy goes away before the next one is made.
    // The store opened on it was a temporary and is closed by now.
    fs::remove(copy);

    prefs->Save();
    fs::copy_file(file_, copy);
    EXPECT_EQ(Open(copy)->GetInt("gold"), 42);
    fs::remove(copy);

    {
        PlayerPrefs::Batch batch(*prefs);
        prefs->SetInt("gem", 7);
        prefs->Save();  // waits for the batch
    }
    fs::copy_file(file_, copy);
    EXPECT_EQ(Open(copy)->GetInt("gem"), 7);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

// Stores written by earlier builds (larger pages, the kind check as an IN list) keep their layout
// and work as before.
TEST_F(PlayerPrefsTest, AStoreWithLargerPagesOpensAndTakesWrites) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        // The page size comes first because it can no longer be changed once the file is in WAL
        // mode.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA page_size=4096; PRAGMA journal_mode=WAL;"
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
                               "kind TEXT NOT NULL CHECK(kind IN ('int','float','string')),"
                               "value) WITHOUT ROWID;"
                               "INSERT INTO prefs VALUES('gold', 'int', 42);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // A SQLite header keeps the page size in bytes 16 and 17, high byte first: 0x10 0x00 gives 16
    // * 256 = 4096. The uint8_t casts keep bytes above 0x7F from turning negative.
    auto pageSize = [&] {
        const std::string header = ReadAll(file_).substr(0, 18);
        return (unsigned(uint8_t(header[16])) << 8) | unsigned(uint8_t(header[17]));
    };
    ASSERT_EQ(pageSize(), 4096u);
    {
        auto prefs = Open();
        EXPECT_EQ(prefs->GetInt("gold"), 42);
        prefs->SetInt("gold", 43);
        prefs->SetString("name", std::string(3000, 'x'));  // bigger than a small page
        prefs->Save();
    }
    auto again = Open();
    EXPECT_EQ(again->GetInt("gold"), 43);
    EXPECT_EQ(again->GetString("name"), std::string(3000, 'x'));
    // Still 4096, so neither opening nor writing rebuilt the file with another page size.
    EXPECT_EQ(pageSize(), 4096u);
    EXPECT_THAT(errors_, ::testing::IsEmpty());
}

TEST_F(PlayerPrefsTest, AFreshStoreRefusesRowsOfAnotherKind) {
    // The temporary store closes at the end of this statement and frees the file for the plain
    // SQLite handle.
    Open()->SetInt("gold", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The key is made from the kind, so no two inserts share one, and a constraint error can only
    // come from the check on the kind.
    auto insert = [&](const char* kind) {
        const std::string sql =
            std::string("INSERT INTO prefs VALUES('k_") + kind + "', '" + kind + "', 1)";
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    };
    for (const char* kind : {"int", "float", "string"}) EXPECT_EQ(insert(kind), SQLITE_OK) << kind;
    // "INT" is refused as well, since SQLite compares text case-sensitively by default.
    for (const char* kind : {"bool", "", "INT"}) EXPECT_EQ(insert(kind), SQLITE_CONSTRAINT) << kind;
    sqlite3_close(db);
}

// One way to spoil a file: `make` leaves the result at the given path, and `name` becomes part of
// the test's name.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the object's bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

// A database of another layout: `sql` run on a fresh file, which then holds one row.
void MakeLayout(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs the statements in order and stops at the first error, so one check covers
    // both the layout and the row.
    const std::string all = sql + ";INSERT INTO prefs VALUES('gold', 'int', 5)";
    EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Most of the layout cases below take this table and change or add a single detail, so that detail
// alone must be enough to have the file refused.
constexpr const char* kOurTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
    "kind TEXT NOT NULL CHECK(kind = 'int' OR kind = 'float' OR kind = 'string'),"
    "value) WITHOUT ROWID";

void MakeDatabase(const fs::path& file) {
    PlayerPrefs prefs(file, [](const std::string& m) { FAIL() << m; });
    // Declared after the store and so destroyed before it: the rows are committed in one go while
    // the store is still open. The values come to 400 * 300 = 120,000 bytes, which spreads them
    // over many pages.
    PlayerPrefs::Batch batch(prefs);
    for (int i = 0; i < 400; ++i) prefs.SetString("key_" + std::to_string(i), Garbage(300, i));
}

const Damage kDamages[] = {
    {"garbage", [](const fs::path& f) { WriteAll(f, Garbage(10000, 1)); }},
    {"text", [](const fs::path& f) { WriteAll(f, "{\"gold\": 5}\n"); }},
    {"truncated",
     [](const fs::path& f) {
         MakeDatabase(f);
         // The header at the front survives, so the file still begins like a valid database.
         fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"overwritten page",
     [](const fs::path& f) {
         MakeDatabase(f);
         std::string bytes = ReadAll(f);
         ASSERT_GT(bytes.size(), 4u * 4096);
         // Bytes 8192 to 12287 are overwritten. The header lies before them, so the first bytes of
         // the file do not give the damage away.
         for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = char(0xAB);
         WriteAll(f, bytes);
     }},
    {"unknown schema format",
     [](const fs::path& f) {
         MakeDatabase(f);
         std::string bytes = ReadAll(f);
         bytes[47] = char(0x84);  // the header's schema format: 1 to 4 are known
         WriteAll(f, bytes);
     }},
    {"unknown write format",
     [](const fs::path& f) {
         MakeDatabase(f);
         std::string bytes = ReadAll(f);
         // The header's write format, past what SQLite writes: it opens the file read-only.
         bytes[18] = char(0x41);
         bytes[19] = char(1);  // read as a rollback-journal file
         WriteAll(f, bytes);
     }},
    // Our column names in another layout: writes would be taken and lost by the next start.
    {"no primary key",
     [](const fs::path& f) {
         MakeLayout(f, "CREATE TABLE prefs(key TEXT NOT NULL, kind TEXT NOT NULL, value)");
     }},
    {"rowid table",
     [](const fs::path& f) {
         // Cuts after the last closing parenthesis, which drops WITHOUT ROWID and leaves the
         // columns as they are.
         MakeLayout(f, std::string(kOurTable).substr(0, std::string(kOurTable).rfind(')') + 1));
     }},
    {"trigger",
     [](const fs::path& f) {
         // The trigger deletes each row right after its insert, MakeLayout's own included: the
         // insert reports success and nothing stays.
         MakeLayout(f, std::string(kOurTable) +
                           ";CREATE TRIGGER forget AFTER INSERT ON prefs BEGIN "
                           "DELETE FROM prefs WHERE key = NEW.key; END");
     }},
    {"index",
     [](const fs::path& f) {
         MakeLayout(f, std::string(kOurTable) + ";CREATE INDEX by_value ON prefs(value)");
     }},
    {"view",
     [](const fs::path& f) {
         MakeLayout(f, std::string(kOurTable) + ";CREATE VIEW everything AS SELECT * FROM prefs");
     }},
    {"another table",
     [](const fs::path& f) { MakeLayout(f, std::string(kOurTable) + ";CREATE TABLE other(x)"); }},
};

class PlayerPrefsDamageTest : public PlayerPrefsTest,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(PlayerPrefsDamageTest, FileIsKeptAsideAndTheStoreStartsEmpty) {
    GetParam().make(file_);
    // An ASSERT inside `make` leaves only that function, so a failed setup has to be caught here.
    ASSERT_FALSE(HasFailure());
    // Read before opening, because opening moves this file away and puts a new one under its name.
    const std::string original = ReadAll(file_);
    const fs::path aside = dir_ / "prefs.db.broken-20261223T093645Z";

    auto prefs = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(file_.string()));
    EXPECT_THAT(errors_[0], HasSubstr(aside.string()));
    // EXPECT_TRUE on the comparison keeps a failure from printing both binary files.
    EXPECT_TRUE(ReadAll(aside) == original);
    EXPECT_TRUE(prefs->Keys().empty());
    EXPECT_TRUE(prefs->Persistent());

    prefs->SetInt("gold", 9);
    prefs.reset();
    // The replacement must be a file the store itself accepts: the value is back and no second
    // error was logged.
    EXPECT_EQ(Open()->GetInt("gold"), 9);
    EXPECT_EQ(errors_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, PlayerPrefsDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in parameter names, so "overwritten
                             // page" becomes "overwritten_page".
                             std::string name = info.param.name;
                             for (auto& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The plain stamped name is taken, and for "-2" a sidecar alone is enough to rule it out, so the
// file and its sidecars must all go to "-3".
TEST_F(PlayerPrefsTest, MovingAsideTakesTheSidecarsAndNeverReplacesAFile) {
    WriteAll(file_, Garbage(5000, 2));
    WriteAll(dir_ / "prefs.db-wal", Garbage(5000, 3));
    WriteAll(dir_ / "prefs.db-shm", Garbage(5000, 4));
    const std::string stamp = "prefs.db.broken-20261223T093645Z";
    WriteAll(dir_ / stamp, "an older broken file");
    WriteAll(dir_ / (stamp + "-2-wal"), "someone else's");

    auto prefs = Open();
    const fs::path aside = dir_ / (stamp + "-3");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(aside.string()));
    EXPECT_EQ(ReadAll(dir_ / stamp), "an older broken file");
    EXPECT_EQ(ReadAll(dir_ / (stamp + "-2-wal")), "someone else's");
    EXPECT_TRUE(ReadAll(aside) == Garbage(5000, 2));
    EXPECT_TRUE(ReadAll(dir_ / (stamp + "-3-wal")) == Garbage(5000, 3));
    EXPECT_TRUE(fs::exists(dir_ / (stamp + "-3-shm")));  // SQLite rebuilds its contents
    EXPECT_TRUE(prefs->Keys().empty());
    prefs->SetInt("k", 1);
    prefs.reset();
    // SQLite removes the log when the last connection closes; a leftover here could be the old
    // garbage.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.db-wal"));
    EXPECT_EQ(Open()->GetInt("k"), 1);
}

// A caller that answers for a write (the driver) learns whether it reached the file.
TEST_F(PlayerPrefsTest, EveryWriteSaysWhetherItReachedTheFile) {
    auto prefs = OpenShared();
    EXPECT_TRUE(prefs->SetInt("a", 1));
    EXPECT_TRUE(prefs->SetInt("a", 1));  // unchanged: already there
    EXPECT_TRUE(prefs->SetFloat("f", 0.5f));
    EXPECT_TRUE(prefs->SetString("s", "x"));
    EXPECT_TRUE(prefs->DeleteKey("s"));

    auto holder = OpenShared();
    holder->BeginBatch();  // takes the write lock
    EXPECT_FALSE(prefs->SetInt("a", 2));
    EXPECT_THAT(prefs->LastError(), HasSubstr("'a'"));
    EXPECT_FALSE(prefs->DeleteKey("f"));
    EXPECT_FALSE(prefs->DeleteAll());
    {
        // The holder still has the write lock, so this batch never begins, and each write inside
        // it must return false instead of seeming to succeed.
        PlayerPrefs::Batch batch(*prefs);  // cannot start
        EXPECT_FALSE(prefs->SetInt("b", 1));
        EXPECT_THAT(prefs->LastError(), HasSubstr("batch"));
    }
    holder->EndBatch();
    {
        PlayerPrefs::Batch batch(*prefs);
        EXPECT_TRUE(prefs->SetInt("b", 1));
    }
    EXPECT_EQ(OpenShared()->GetInt("b"), 1);
    // Both stores are closed before their directory is deleted beneath them.
    holder.reset();
    prefs.reset();

    fs::remove_all(dir_);
    // Creates a directory under the database's own name, which forces the store to work from
    // memory. Its writes then return false although the value can be read back.
    fs::create_directories(file_);  // now no file can be opened there
    auto memory = Open();
    EXPECT_FALSE(memory->SetInt("gold", 3));
    EXPECT_THAT(memory->LastError(), HasSubstr("nothing will be saved"));
    EXPECT_EQ(memory->GetInt("gold"), 3);  // kept for the session
    EXPECT_FALSE(memory->DeleteKey("gold"));
}

TEST_F(PlayerPrefsTest, UnopenableFileIsLeftAloneAndTheGameRunsFromMemory) {
    fs::create_directory(file_);  // not a file at all
    WriteAll(file_ / "inside", "keep me");

    auto prefs = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_[0], HasSubstr(file_.string()));
    EXPECT_FALSE(prefs->Persistent());
    EXPECT_EQ(ReadAll(file_ / "inside"), "keep me");
    // The one entry is the directory itself: no renamed copy and no sidecar was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    prefs->SetInt("gold", 3);
    EXPECT_EQ(prefs->GetInt("gold"), 3);
    // Losing the file is logged once, at opening; later writes add no further messages.
    EXPECT_EQ(errors_.size(), 1u);
}

}  // namespace
