#include "engine/PlayerPrefs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/Clock.hpp"
#include "port/FloatChars.hpp"

namespace engine {

namespace {

// The check is spelled as comparisons: an IN list makes SQLite build a temporary table on every
// write, which tripled a write's cost. Files made with the IN form keep it and work as before.
#define RR_PREFS_COLUMNS(kindCheck) \
    "(key TEXT PRIMARY KEY NOT NULL,kind TEXT NOT NULL CHECK(" kindCheck "),value) WITHOUT ROWID"
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs" RR_PREFS_COLUMNS(
    "kind = 'int' OR kind = 'float' OR kind = 'string'");
// The only layouts a file may hold, as SQLite keeps their text: the table of kSchema, or of the
// earlier builds.
constexpr const char* kKnownTables[] = {
    "CREATE TABLE prefs" RR_PREFS_COLUMNS("kind = 'int' OR kind = 'float' OR kind = 'string'"),
    "CREATE TABLE prefs" RR_PREFS_COLUMNS("kind IN ('int','float','string')"),
};
#undef RR_PREFS_COLUMNS

// How long an open waits for a store closing elsewhere, and a shared store for a handle that
// holds the lock for a moment (a developer's shell).
constexpr int kBusyTimeoutMs = 250;

// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

std::optional<PrefKind> ParseKind(std::string_view text) {
    if (text == "int") return PrefKind::Int;
    if (text == "float") return PrefKind::Float;
    if (text == "string") return PrefKind::String;
    return std::nullopt;
}

// Errors that say nothing about a file's content: it may be healthy and must stay where it is.
bool FromEnvironment(int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing an existing file; errno is EEXIST when the target is taken.
bool MoveNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The filesystem lacks the flag: a hard link fails on an existing target just the same.
    if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0;
#ifdef __EMSCRIPTEN__
    // The browser's file systems have no hard links, and its one thread is the only writer of
    // the folder: nothing can take the name between the look and the rename.
    if (errno != EEXIST) {
        if (!Exists(to)) return std::rename(from.c_str(), to.c_str()) == 0;
        errno = EEXIST;
    }
#endif
    return false;
}

std::string CompactStamp(WallTime t) {
    std::string stamp;
    for (char c : FormatIso8601(t))
        if (c != '-' && c != ':') stamp += c;
    return stamp;  // 20261223T093645Z
}

template <class V>
PrefKind KindOf(const V& value) {
    if (std::holds_alternative<int>(value)) return PrefKind::Int;
    if (std::holds_alternative<float>(value)) return PrefKind::Float;
    return PrefKind::String;
}

const char* NonNull(std::string_view s) {
    return s.data() ? s.data() : "";
}

}  // namespace

std::string_view PrefKindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "int";
        case PrefKind::Float:
            return "float";
        case PrefKind::String:
            return "string";
    }
    return "int";
}

PlayerPrefs::PlayerPrefs(std::filesystem::path file, ErrorLog onError, const WallClock* clock,
                         PrefsAccess access)
    : path_(std::move(file)), onError_(std::move(onError)), clock_(clock), access_(access) {
    Open();
}

PlayerPrefs::~PlayerPrefs() {
    if (batchDepth_ > 0) {
        Log("prefs closed with a batch still open; its writes are rolled back");
        batchDepth_ = 1;
        EndBatch(false);
    }
    Close();
}

void PlayerPrefs::Open() {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    const std::string target = path_.string();
    const bool existed = Exists(target);

    std::string error;
    OpenResult result = TryOpen(target, error);
    if (result == OpenResult::Ok) {
        persistent_ = true;
        return;
    }
    Close();
    if (existed && result == OpenResult::Unusable) {
        std::string moveError;
        if (const auto aside = MoveAside(moveError)) {
            Log("prefs file " + target + " is damaged or not a database (" + error +
                "); moved it to " + aside->string() + " and starting with an empty store");
            result = TryOpen(target, error);
            if (result == OpenResult::Ok) {
                persistent_ = true;
                return;
            }
            Close();
        } else {
            error += "; could not move it aside: " + moveError;
        }
    }
    // Locked, unreadable or on a full disk: never touch the file, keep the game running.
    memoryOnly_ = "cannot open prefs file " + target + " (" + error +
                  "); the file is left as it is and nothing will be saved this session";
    Log(memoryOnly_);
    if (TryOpen(":memory:", error) != OpenResult::Ok) {
        Close();
        Log("cannot open an in-memory prefs store (" + error + "); writes will be dropped");
    }
}

PlayerPrefs::OpenResult PlayerPrefs::TryOpen(const std::string& target, std::string& error) {
    const bool inMemory = target == ":memory:";
    const bool newFile = !inMemory && !Exists(target);
    const int rc =
        sqlite3_open_v2(target.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file proves healthy, closing must not checkpoint into it nor delete its log.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Only proof of damage justifies moving the file away; a lock or an I/O error does not.
    // `fromContent`: a step that only reads what the file holds; any error there that no lock,
    // permission or disk explains comes from the content (a header format SQLite cannot read,
    // another layout, a size a damaged page claims that no allocation can meet).
    auto failure = [&](bool fromContent = false) {
        error = sqlite3_errmsg(db_);
        const int extended = sqlite3_extended_errcode(db_);
        const int code = extended & 0xff;
        // A header whose write format only later versions know opens read-only even where the
        // file may be written: no permission explains that.
        const bool unwritableFormat =
            extended == SQLITE_READONLY && !inMemory && ::access(target.c_str(), W_OK) == 0;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || unwritableFormat ||
                       (fromContent && !FromEnvironment(code))
                   ? OpenResult::Unusable
                   : OpenResult::Failed;
    };

    auto exec = [&](const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };

    // Before the first read: in WAL mode the log's index then lives in this process's memory
    // and the file stays locked, where shared access pays six lock calls on every write.
    if (access_ == PrefsAccess::Exclusive && !inMemory && !exec("PRAGMA locking_mode=EXCLUSIVE"))
        return failure();

    // Reads every page of the tables and indexes; a damaged file fails here, not in mid-game.
    {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
            return failure(true);
        std::string verdict;
        int rows = 0;
        int step;
        while ((step = sqlite3_step(check)) == SQLITE_ROW) {
            const auto text = sqlite3_column_text(check, 0);
            if (rows++ == 0 && text) verdict = reinterpret_cast<const char*>(text);
        }
        if (step != SQLITE_DONE) {
            const OpenResult result = failure(true);
            sqlite3_finalize(check);
            return result;
        }
        sqlite3_finalize(check);
        if (rows != 1 || verdict != "ok") {
            error = "integrity check: " + verdict;
            return OpenResult::Unusable;
        }
    }
    // Before anything is written to it: a table of another shape (no key, a trigger, an index
    // or a view on it) would take the writes and lose them by the next start.
    if (!inMemory) {
        sqlite3_stmt* schema = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT type, name, sql FROM sqlite_master", -1, &schema,
                               nullptr) != SQLITE_OK)
            return failure(true);
        auto text = [&](int column) {
            const auto t = sqlite3_column_text(schema, column);
            return std::string(t ? reinterpret_cast<const char*>(t) : "",
                               size_t(sqlite3_column_bytes(schema, column)));
        };
        int objects = 0;
        std::string foreign;
        int step;
        while ((step = sqlite3_step(schema)) == SQLITE_ROW) {
            ++objects;
            const std::string sql = text(2);
            const bool ours = text(0) == "table" && text(1) == "prefs" &&
                              std::any_of(std::begin(kKnownTables), std::end(kKnownTables),
                                          [&](const char* known) { return sql == known; });
            if (!ours && foreign.empty()) foreign = text(0) + " '" + text(1) + "'";
        }
        if (step != SQLITE_DONE) {
            const OpenResult result = failure(true);
            sqlite3_finalize(schema);
            return result;
        }
        sqlite3_finalize(schema);
        if (!foreign.empty() || objects > 1) {
            error = "not the layout of a prefs store: " +
                    (foreign.empty() ? std::to_string(objects) + " objects" : foreign);
            return OpenResult::Unusable;
        }
    }

    // WAL: a commit is one append to the log that a killed process cannot tear, and
    // synchronous=NORMAL leaves the fsync to checkpoints (Save), so a write costs no disk flush.
    // Where WAL is not available SQLite keeps its rollback journal, which is as safe, only slower.
    // A new file gets small pages: a write appends one whole page to the log, and the store
    // holds a few dozen short rows (files made with another size keep theirs). It is also made
    // without a sync at each step and made durable once at the end: until then it holds nothing
    // that power loss could take.
    if (newFile && (!exec("PRAGMA page_size=1024") || !exec("PRAGMA synchronous=OFF")))
        return failure();
    if (!exec("PRAGMA journal_mode=WAL")) return failure();
    if (!exec(kSchema)) return failure(true);
    if (!exec(syncEveryWrite_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
        return failure();
    if (newFile && sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr,
                                             nullptr) != SQLITE_OK)
        return failure();

    auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
               SQLITE_OK;
    };
    if (!prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", &put_) ||
        !prepare("DELETE FROM prefs WHERE key = ?1", &delete_) ||
        !prepare("DELETE FROM prefs", &deleteAll_))
        return failure(true);

    sqlite3_stmt* all = nullptr;
    if (!prepare("SELECT key, kind, value FROM prefs", &all)) return failure(true);
    Cache loaded;
    int step;
    while ((step = sqlite3_step(all)) == SQLITE_ROW) {
        const auto keyText = sqlite3_column_text(all, 0);
        std::string key(keyText ? reinterpret_cast<const char*>(keyText) : "",
                        size_t(sqlite3_column_bytes(all, 0)));
        const auto kindText = sqlite3_column_text(all, 1);
        const auto kind = ParseKind(kindText ? reinterpret_cast<const char*>(kindText) : "");
        if (!kind) {
            Log("prefs file " + target + ": skipping key '" + key + "' of unknown kind");
            continue;
        }
        switch (*kind) {
            case PrefKind::Int: {
                const sqlite3_int64 v = sqlite3_column_int64(all, 2);
                loaded.emplace(std::move(key),
                               int(std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max())));
                break;
            }
            case PrefKind::Float:
                // SQLite stores a NaN as NULL.
                loaded.emplace(std::move(key), sqlite3_column_type(all, 2) == SQLITE_NULL
                                                   ? std::numeric_limits<float>::quiet_NaN()
                                                   : float(sqlite3_column_double(all, 2)));
                break;
            case PrefKind::String: {
                const auto text = sqlite3_column_text(all, 2);
                loaded.emplace(std::move(key),
                               std::string(text ? reinterpret_cast<const char*>(text) : "",
                                           size_t(sqlite3_column_bytes(all, 2))));
                break;
            }
        }
    }
    if (step != SQLITE_DONE) {
        const OpenResult result = failure(true);
        sqlite3_finalize(all);
        return result;
    }
    sqlite3_finalize(all);
    cache_ = std::move(loaded);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (newFile) {
        // The new file's directory entry must reach the disk too, or power loss can lose the file.
        const std::string dir =
            path_.has_parent_path() ? path_.parent_path().string() : std::string(".");
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0)
            Log("cannot sync folder " + dir + " of prefs file: " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
    }
    return OpenResult::Ok;
}

void PlayerPrefs::Close() {
    for (sqlite3_stmt** stmt : {&put_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) {
        // Checkpoints the log into the main file when this is the last handle.
        if (sqlite3_close(db_) != SQLITE_OK)
            Log("closing prefs file " + path_.string() + ": " + sqlite3_errmsg(db_));
        db_ = nullptr;
    }
}

std::optional<std::filesystem::path> PlayerPrefs::MoveAside(std::string& error) {
    const std::string from = path_.string();
    const std::string base =
        from + ".broken-" + CompactStamp(clock_ ? clock_->Now() : SystemWallClock().Now());
    for (int n = 1; n <= 1000; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = Exists(to);
        for (const char* sidecar : kSidecars) taken = taken || Exists(to + sidecar);
        if (taken) continue;
        if (!MoveNoReplace(from, to)) {
            if (errno == EEXIST) continue;
            error = "rename to " + to + ": " + std::strerror(errno);
            return std::nullopt;
        }
        for (const char* sidecar : kSidecars) {
            // A leftover log would be replayed into the fresh file, so it must go too.
            if (Exists(from + sidecar) && !MoveNoReplace(from + sidecar, to + sidecar)) {
                error = "moved the file to " + to + " but not its " + sidecar +
                        " file: " + std::strerror(errno);
                return std::nullopt;
            }
        }
        return to;
    }
    error = "no free name beside " + base;
    return std::nullopt;
}

bool PlayerPrefs::Exec(const char* sql, std::string& error) {
    if (!db_) {
        error = "store is not open";
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

bool PlayerPrefs::Step(sqlite3_stmt* stmt, std::string& error) {
    if (!stmt) {
        error = "store is not open";
        return false;
    }
    const int rc = sqlite3_step(stmt);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

bool PlayerPrefs::Fail(const std::string& what, const std::string& error) {
    lastError_ = what + " (" + error + ")";
    if (batchDepth_ > 0) {
        batchFailed_ = true;
        Log(what + " in a batch on " + path_.string() + " (" + error +
            "); the whole batch will be rolled back");
    } else {
        Log(what + " on " + path_.string() + " (" + error + ")");
    }
    return false;
}

bool PlayerPrefs::Saved() {
    if (persistent_) return true;
    lastError_ = memoryOnly_;
    return false;
}

bool PlayerPrefs::LostWithBatch() {
    if (batchDepth_ == 0) return false;
    ++batchWrites_;
    if (batchFailed_) lastError_ = "the open batch failed; its writes are rolled back at its end";
    return batchFailed_;
}

bool PlayerPrefs::Write(std::string_view key, Value value) {
    // The same value again is already on disk (or in the open batch): no transaction needed.
    if (auto it = cache_.find(key); it != cache_.end() && it->second == value) return Saved();
    if (LostWithBatch()) return false;  // the batch reports it when it ends
    if (writeObserver_) writeObserver_(WriteStep::Set, key);
    std::string error;
    bool ok = put_ != nullptr;
    if (ok) {
        sqlite3_bind_text64(put_, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        const std::string_view kind = PrefKindName(KindOf(value));
        sqlite3_bind_text(put_, 2, kind.data(), int(kind.size()), SQLITE_STATIC);
        if (auto* i = std::get_if<int>(&value)) {
            sqlite3_bind_int64(put_, 3, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(put_, 3, double(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text64(put_, 3, s.c_str(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        ok = Step(put_, error);
    } else {
        error = "store is not open";
    }
    if (!ok) return Fail("cannot write key '" + std::string(key) + "'", error);
    if (auto it = cache_.find(key); it != cache_.end())
        it->second = std::move(value);
    else
        cache_.emplace(std::string(key), std::move(value));
    return Saved();
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return Write(key, value);
}
bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return Write(key, value);
}
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const auto* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = cache_.find(key);
    if (it != cache_.end())
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    return cache_.find(key) != cache_.end();
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    if (LostWithBatch()) return false;
    if (writeObserver_) writeObserver_(WriteStep::Delete, key);
    std::string error;
    if (delete_)
        sqlite3_bind_text64(delete_, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (!Step(delete_, error)) return Fail("cannot delete key '" + std::string(key) + "'", error);
    if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    return Saved();
}

bool PlayerPrefs::DeleteAll() {
    if (LostWithBatch()) return false;
    if (writeObserver_) writeObserver_(WriteStep::DeleteAll, {});
    std::string error;
    if (!Step(deleteAll_, error)) return Fail("cannot delete all keys", error);
    cache_.clear();
    return Saved();
}

void PlayerPrefs::Save() {
    if (!persistent_) return;
    if (batchDepth_ > 0) {
        savePending_ = true;  // a checkpoint cannot run inside our own write transaction
        return;
    }
    // A FULL checkpoint fsyncs the log, copies it into the main file and fsyncs that; only then
    // is every committed write safe from power loss and not just from a crash of the process.
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Log("cannot sync prefs file " + path_.string() + " (" + sqlite3_errmsg(db_) + ")");
    // Even after a failed checkpoint the log holds the committed writes, and the copy keeps it.
    if (onDurable_) onDurable_();
}

void PlayerPrefs::SetSyncEveryWrite(bool on) {
    std::string error;
    // In WAL mode FULL fsyncs the log at every commit.
    if (!Exec(on ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", error)) {
        Log("cannot change sync mode of prefs file " + path_.string() + " (" + error + ")");
        return;
    }
    syncEveryWrite_ = on;
}

PrefEntry PlayerPrefs::MakeEntry(const std::string& key, const Value& value) {
    PrefEntry entry{key, PrefKind::Int, {}};
    if (const auto* i = std::get_if<int>(&value)) {
        entry.value = std::to_string(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        entry.kind = PrefKind::Float;
        char buf[32];
        const auto end = port::ToChars(buf, buf + sizeof buf, *f).ptr;
        entry.value.assign(buf, end);
    } else {
        entry.kind = PrefKind::String;
        entry.value = std::get<std::string>(value);
    }
    return entry;
}

std::vector<PrefEntry> PlayerPrefs::Keys() const {
    std::vector<PrefEntry> entries;
    entries.reserve(cache_.size());
    for (const auto& [key, value] : cache_) entries.push_back(MakeEntry(key, value));
    return entries;
}

std::optional<PrefEntry> PlayerPrefs::Entry(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return MakeEntry(it->first, it->second);
}

void PlayerPrefs::BeginBatch() {
    if (batchDepth_++ > 0) return;
    batchFailed_ = false;
    batchCancelled_ = false;
    batchWrites_ = 0;
    batchUndo_ = cache_;
    std::string error;
    // IMMEDIATE takes the write lock now, so a busy file fails here rather than at commit.
    if (!Exec("BEGIN IMMEDIATE", error)) {
        batchFailed_ = true;
        Log("cannot start a batch on " + path_.string() + " (" + error +
            "); its writes will be dropped");
    }
}

void PlayerPrefs::EndBatch(bool commit) {
    if (batchDepth_ == 0) {
        Log("prefs batch ended that was never begun");
        return;
    }
    if (!commit) batchCancelled_ = true;  // an inner scope's failure dooms the outermost batch
    if (--batchDepth_ > 0) return;

    const bool committed = FinishBatch();
    if (savePending_) {
        savePending_ = false;
        Save();
    } else if (committed && onDurable_) {
        onDurable_();
    }
}

bool PlayerPrefs::FinishBatch() {
    std::string error;
    if (!batchFailed_ && !batchCancelled_) {
        if (writeObserver_) writeObserver_(WriteStep::Commit, {});
        if (Exec("COMMIT", error)) {
            batchUndo_.clear();
            return true;
        }
        Log("cannot commit a batch of " + std::to_string(batchWrites_) + " writes to " +
            path_.string() + " (" + error + "); rolled back");
    } else if (batchFailed_) {
        Log("batch of " + std::to_string(batchWrites_) + " writes to " + path_.string() +
            " rolled back");
    }
    // SQLite may already have rolled back on its own after an I/O error.
    if (db_ && !sqlite3_get_autocommit(db_) && !Exec("ROLLBACK", error))
        Log("cannot roll back a batch on " + path_.string() + " (" + error + ")");
    cache_ = std::move(batchUndo_);
    batchUndo_.clear();
    return false;
}

void PlayerPrefs::Log(const std::string& message) const {
    if (onError_)
        onError_(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace engine
