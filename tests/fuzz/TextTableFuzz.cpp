// The text table: each input is a localization CSV loaded over a good table. It loads, and then
// answers every language and key, or it throws ContentError and the good table stays.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/JsonText.hpp"
#include "engine/Localization.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::FreshFolder("text_table");
    fuzz::QuietEngine quiet(dir);
    engine::Engine& engine = quiet.engine;
    auto& table = engine.Module<engine::Localization>();
    table.LoadTableText("key,English,Russian\nprobe,Probe,Проба\n", "good.csv");

    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    try {
        table.LoadTableText(csv, "fuzz.csv");
    } catch (const engine::ContentError&) {
        fuzz::Require(table.Get("probe") == "Probe", "a refused table leaves the old one");
        return 0;
    }
    for (const std::string& language : table.Languages()) {
        fuzz::Require(table.SetLanguage(language), "every language of the table can be chosen");
        fuzz::Require(table.CurrentLanguage() == language, "the chosen language is current");
        engine::Json texts = engine::Json::array();
        for (const char* key : {"probe", "key", "", "missing"}) texts.push_back(table.Get(key));
        fuzz::Require(engine::IsUtf8(engine::DumpJson(texts)), "texts dump as UTF-8");
    }
    fuzz::Require(table.Get("no such key, surely") == "no such key, surely",
                  "a missing key reads as itself");
    return 0;
}
