// The kit's settings loader: each input is the bytes of MKSettings.json under a fresh content
// folder, read through the engine's asset as the game reads it. A bad file may leave the
// settings out or name its problems; it must never throw or crash.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/JsonText.hpp"
#include "kit/MorvaskSettings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::FreshFolder("kit_settings");
    std::filesystem::create_directories(dir / "content" / "Morvask");
    std::ofstream(dir / "content" / "Morvask" / "MKSettings.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    fuzz::QuietEngine quiet(dir);
    engine::Engine& engine = quiet.engine;
    const auto settings = morvask::MorvaskSettings::Load(engine);
    fuzz::Require(morvask::MorvaskSettings::Load(engine) == settings, "the asset is read once");
    if (settings) {
        // Its texts reach logs and the traffic file.
        engine::Json secrets = engine::Json::array();
        for (const std::string& s : settings->Secrets()) secrets.push_back(s);
        fuzz::Require(engine::IsUtf8(engine::DumpJson(secrets)), "its texts dump as UTF-8");
    }
    return 0;
}
