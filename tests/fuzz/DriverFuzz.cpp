// The driver's line parser: each input is a script, one command a line, run by a freshly booted
// headless session over an empty data folder. Every line must get one answer that is a JSON
// object with "ok", as UTF-8 text, whatever the bytes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "DriverSession.hpp"
#include "FuzzSupport.hpp"
#include "app/Words.hpp"
#include "engine/JsonText.hpp"

namespace {

constexpr size_t kMaxLines = 64;

// Game time is not what this target explores: a long run would only make the input slow.
bool RunsLong(const std::string& line) {
    const app::Words words(line);
    if (words.size() != 2 && words.size() != 3) return false;
    if (words[0] == "advance") return app::ParseReal(words[1], 2, 1e300).has_value();
    if (words[0] == "frames") return app::ParseWhole(words[1], 121, LLONG_MAX).has_value();
    if (words[0] == "ad") return words[1] != "debug";  // waits up to 600 s for its answer
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::FreshFolder("driver");
    auto session = BootSession(dir, RR_TEST_CONTENT_DIR);
    fuzz::Require(session != nullptr, "the boot scene loads");
    std::string_view script(reinterpret_cast<const char*>(data), size);
    for (size_t n = 0; n < kMaxLines && !script.empty() && !session->driver.finished(); ++n) {
        const size_t end = std::min(script.find('\n'), script.size());
        const std::string line(script.substr(0, end));
        script.remove_prefix(std::min(end + 1, script.size()));
        if (RunsLong(line)) continue;
        const auto answer = session->driver.AnswerLine(line);
        if (!answer) continue;
        fuzz::Require(engine::IsUtf8(*answer), "an answer is UTF-8 text");
        const auto json = nlohmann::json::parse(*answer, nullptr, false);
        fuzz::Require(json.is_object() && json.contains("ok") && json["ok"].is_boolean(),
                      "an answer is an object with ok");
        if (json["ok"] == false)
            fuzz::Require(json.contains("error") && json["error"].is_string(),
                          "a failed answer says why");
    }
    return 0;
}
