// The store's open: each input is written as the SQLite file, then opened. Either the store uses
// the file and every answered write survives a reopen, or the file is kept aside byte for byte
// and the store starts empty on a new one; the original bytes are never lost or changed.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.hpp"
#include "engine/Clock.hpp"
#include "engine/JsonText.hpp"
#include "engine/PlayerPrefs.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = fuzz::FreshFolder("store_open");
    const fs::path file = dir / "prefs.db";
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << original;
    const engine::ManualWallClock clock(*engine::ParseIso8601("2026-12-23T09:36:45Z"));
    const fs::path aside = dir / "prefs.db.broken-20261223T093645Z";
    auto quiet = [](const std::string&) {};

    bool keptAside = false;
    {
        engine::PlayerPrefs prefs(file, quiet, &clock);
        keptAside = fs::exists(aside);
        if (keptAside) {
            fuzz::Require(ReadAll(aside) == original, "the file kept aside is the file as it was");
            fuzz::Require(prefs.Keys().empty(), "a store over a file kept aside starts empty");
        }
        fuzz::Require(prefs.Persistent(), "a file of any bytes is used or kept aside");
        // Whatever the file held reads out as text.
        engine::Json all = engine::Json::array();
        for (const auto& e : prefs.Keys()) all.push_back({e.key, e.value});
        fuzz::Require(engine::IsUtf8(engine::DumpJson(all)), "stored texts dump as UTF-8");
        fuzz::Require(prefs.SetInt("fuzz_written", 7), "a write to a usable store is saved");
        fuzz::Require(prefs.SetString("fuzz_text", "kept"), "a second write is saved");
    }
    engine::PlayerPrefs again(file, quiet, &clock);
    fuzz::Require(again.Persistent(), "the store opens again");
    fuzz::Require(again.GetInt("fuzz_written") == 7 && again.GetString("fuzz_text") == "kept",
                  "answered writes survive a reopen");
    fuzz::Require(!fs::exists(dir / "prefs.db.broken-20261223T093645Z-2"),
                  "a store the game wrote is never kept aside");
    if (keptAside) fuzz::Require(ReadAll(aside) == original, "the file kept aside stays as it was");
    return 0;
}
