// One durable write of the gold balance with 200 other keys stored: our store against the usual
// way of keeping preferences, a whole-file rewrite.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/PlayerPrefs.hpp"
#include "foundation/Saves.hpp"

namespace {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/rr-prefs-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// All keys in one JSON file, rewritten whole on every write: temp file, fsync, rename over the
// old one, fsync the folder.
class JsonFileStore {
  public:
    // file_ is declared before temp_ and so is initialised first; temp_ has to read file_, because
    // the parameter has been moved from by then. The temp file sits beside the real one, which
    // keeps the rename within one file system.
    explicit JsonFileStore(fs::path file)
        : file_(std::move(file)), temp_(file_.string() + ".tmp") {}

    void SetInt(const std::string& key, int value) { Write(key, value); }
    void SetFloat(const std::string& key, float value) { Write(key, value); }
    void SetString(const std::string& key, const std::string& value) { Write(key, value); }

  private:
    void Write(const std::string& key, nlohmann::json value) {
        data_[key] = std::move(value);
        const std::string text = data_.dump();
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("open");
        // write may take fewer bytes than asked. If 4096 of 5000 go out, the next pass sends the
        // remaining 904 from offset 4096.
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("write");
            done += size_t(n);
        }
        // The contents must reach the disk before the rename; otherwise a crash could leave the
        // new name on a file whose data was never written.
        if (fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("fsync");
        if (std::rename(temp_.c_str(), file_.c_str()) != 0) throw std::runtime_error("rename");
        // The rename is a change to the folder, so it is durable only once the folder itself is
        // synced.
        const int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || fsync(dir) != 0) throw std::runtime_error("fsync folder");
        ::close(dir);
    }

    fs::path file_;
    std::string temp_;
    nlohmann::json data_ = nlohmann::json::object();
};

// About what a player's store holds after a few levels.
template <class Store>
void FillOtherKeys(Store& store) {
    // Fifty keys of each of four kinds. The index is part of each name, so none overwrites
    // another: 2 gives "abilitie_2" with 14.5, and 3 gives "daily_reward_item_get_3". In
    // JsonFileStore each of these calls already rewrites the file.
    for (int i = 0; i < 200; ++i) {
        switch (i % 4) {
            case 0:
                store.SetInt("equipment_item_id_" + std::to_string(i) + "_count", i);
                break;
            case 1:
                store.SetString("equipment_item_id_" + std::to_string(i) + "_1_rare", "epic");
                break;
            case 2:
                store.SetFloat("abilitie_" + std::to_string(i), 12.5f + float(i));
                break;
            default:
                store.SetString("daily_reward_item_get_" + std::to_string(i), "1");
                break;
        }
    }
}

void RunSaves(benchmark::State& state, bool syncEveryWrite) {
    // Declared first so that it is destroyed last: the folder is removed only after the store
    // using it is gone.
    TempDir dir;
    engine::PlayerPrefs prefs(dir.Path() / "prefs.db",
                              [&](const std::string& m) { state.SkipWithError(m.c_str()); });
    // Filled before the sync setting is applied and before the timed loop, so neither the fill nor
    // its cost differs between the two variants.
    FillOtherKeys(prefs);
    prefs.SetSyncEveryWrite(syncEveryWrite);
    game::Saves saves(prefs);
    int64_t gold = 1'000'000;
    // The rising value makes each iteration pass a different balance.
    for (auto _ : state) saves.AddLong("gold", gold++);
    state.SetItemsProcessed(state.iterations());
}

void BM_PrefsSavesAddLong(benchmark::State& state) {
    RunSaves(state, false);
}
void BM_PrefsSavesAddLongSyncEveryWrite(benchmark::State& state) {
    RunSaves(state, true);
}

void BM_PrefsJsonFileRewrite(benchmark::State& state) {
    TempDir dir;
    JsonFileStore store(dir.Path() / "prefs.json");
    FillOtherKeys(store);
    int64_t gold = 1'000'000;
    // The balance goes in as text, and each pass dumps and writes all 201 keys, so the cost grows
    // with everything stored and not just with the value that changed.
    for (auto _ : state) store.SetString("gold", std::to_string(gold++));
    state.SetItemsProcessed(state.iterations());
}

// Disk waits are not CPU time: compare wall time.
BENCHMARK(BM_PrefsSavesAddLong)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsSavesAddLongSyncEveryWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsJsonFileRewrite)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
