#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WallClock;

enum class PrefKind { Int, Float, String };

// "int", "float" or "string": the kind column of the database and the driver's output.
std::string_view PrefKindName(PrefKind kind);

struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    std::string value;  // raw text: decimal int, shortest round-trip float, or the string itself
};

// Persistent key-value store: one SQLite row per key, a typed value per row; writing another kind
// under a key replaces it. Every write outside a batch is a committed transaction before the call
// returns, so killing the process loses nothing that was written. Reads come from memory.
//
// Errors never throw: they go to the error callback and the store carries on. A failed write
// leaves the key as it was, in memory and on disk. A file that cannot be opened as a healthy
// database with exactly the store's layout (one table, no triggers, indexes or views) is moved
// aside, never overwritten, and the store starts empty.
//
// Main thread only. Nothing else may write the file while a store has it open: the in-memory
// copy is read once, at open.
//
// Exclusive (the game's): the store holds the file's lock from open to close, so a write takes
// no locks of its own; a second store or a shell cannot open the file meanwhile (such a store
// runs from memory and says so). Shared: other handles may read the file or hold its lock for a
// moment; every write then takes and drops the locks.
enum class PrefsAccess { Exclusive, Shared };

class PlayerPrefs {
  public:
    using ErrorLog = std::function<void(const std::string&)>;

    // clock (may be null: system time) only stamps the name of a file moved aside.
    PlayerPrefs(std::filesystem::path file, ErrorLog onError, const WallClock* clock = nullptr,
                PrefsAccess access = PrefsAccess::Exclusive);
    ~PlayerPrefs();
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // True when the write is in the file: committed, or inside a batch that has not failed (its
    // commit can still fail at the end). False when it failed, and when the store lives in memory
    // only (the value is then kept for this session); LastError() says why.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    // A missing key, or one holding another kind, reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool HasKey(std::string_view key) const;
    // Return as the writes above.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Why the last write that returned false was not saved.
    const std::string& LastError() const { return lastError_; }

    // Makes everything committed so far survive power loss, not only a crash of the process.
    // Called inside a batch, it runs when the outermost batch ends.
    void Save();

    // Called just before each change goes to the file: a set that changes a value, a delete
    // (with the key; empty for DeleteAll), inside a batch too, and the commit of a batch. For
    // tests that stop the process at any of them and for counting writes. Empty: nothing is
    // called.
    enum class WriteStep { Set, Delete, DeleteAll, Commit };
    using WriteObserver = std::function<void(WriteStep step, std::string_view key)>;
    void SetWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }
    bool InBatch() const { return batchDepth_ > 0; }
    // Runs once the file is as durable as this store makes it: after each Save and after each
    // outermost batch that committed. Where files live in memory until copied out (a browser's
    // file system over its database), the copy starts here.
    void SetOnDurable(std::function<void()> hook) { onDurable_ = std::move(hook); }

    // Every write fully synced to disk before it returns; slower, off by default.
    void SetSyncEveryWrite(bool on);
    bool SyncEveryWrite() const { return syncEveryWrite_; }

    // Sorted by key.
    std::vector<PrefEntry> Keys() const;
    std::optional<PrefEntry> Entry(std::string_view key) const;

    // Writes between Begin and End commit as one transaction; nested batches fold into the
    // outermost. Reads inside a batch see its writes. If the batch cannot commit, every write of
    // it is undone in memory too.
    void BeginBatch();
    void EndBatch() { EndBatch(true); }

    // Commits at scope exit, or rolls back when the scope is left by an exception.
    // Must not outlive its store.
    class [[nodiscard]] Batch {
      public:
        explicit Batch(PlayerPrefs& prefs)
            : prefs_(prefs), exceptions_(std::uncaught_exceptions()) {
            prefs_.BeginBatch();
        }
        ~Batch() { prefs_.EndBatch(std::uncaught_exceptions() == exceptions_); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PlayerPrefs& prefs_;
        int exceptions_;
    };

    const std::filesystem::path& Path() const { return path_; }
    // False when the file could not be used at all and the store lives in memory only.
    bool Persistent() const { return persistent_; }

  private:
    using Value = std::variant<int, float, std::string>;
    using Cache = std::map<std::string, Value, std::less<>>;

    enum class OpenResult { Ok, Unusable, Failed };

    void Open();
    OpenResult TryOpen(const std::string& target, std::string& error);
    void Close();
    std::optional<std::filesystem::path> MoveAside(std::string& error);
    bool Write(std::string_view key, Value value);
    // The answer of a write that reached the database: in memory only is no success.
    bool Saved();
    // Counts a write of an open batch; true when that batch has failed and the write is lost.
    bool LostWithBatch();
    bool Exec(const char* sql, std::string& error);
    bool HasOurLayout(std::string& error);
    bool Step(sqlite3_stmt* stmt, std::string& error);
    bool Fail(const std::string& what, const std::string& error);
    void EndBatch(bool commit);
    // True when the batch committed.
    bool FinishBatch();
    void Log(const std::string& message) const;
    static PrefEntry MakeEntry(const std::string& key, const Value& value);

    std::filesystem::path path_;
    ErrorLog onError_;
    std::function<void()> onDurable_;
    const WallClock* clock_;
    PrefsAccess access_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    Cache cache_;
    bool persistent_ = false;
    std::string memoryOnly_;  // why the store lives in memory, when it does
    std::string lastError_;
    bool syncEveryWrite_ = false;
    WriteObserver writeObserver_;

    int batchDepth_ = 0;
    bool batchFailed_ = false;     // an error: logged, rolled back
    bool batchCancelled_ = false;  // left by an exception: rolled back quietly
    size_t batchWrites_ = 0;
    bool savePending_ = false;
    Cache batchUndo_;  // the cache as it was when the outermost batch began
};

}  // namespace engine
