/*
 * Converts provider flags to and from text. Writing joins the names of the set bits with commas,
 * while loading takes either an integer or such a list of names. Both directions use one table, so
 * a new provider needs a row there and a wider mask.
 */
#include "kit/analytics/AnalyticsProviderType.hpp"

#include <string_view>

#include "EnumNames.hpp"

namespace morvask {

namespace {
using Flag = EnumName<AnalyticsProviderType>;
constexpr Flag kFlags[] = {{AnalyticsProviderType::AppMetrica, "AppMetrica"},
                           {AnalyticsProviderType::Facebook, "Facebook"},
                           {AnalyticsProviderType::Firebase, "Firebase"},
                           {AnalyticsProviderType::Tenjin, "Tenjin"}};
// Limits the integers that loading accepts and must cover the bits of every row in kFlags.
constexpr int kAllFlags = 15;
}  // namespace

std::string ToString(AnalyticsProviderType type) {
    const int bits = int(type);
    if (bits == 0) return "None";
    // One unknown bit turns the whole value into a number, so no bit disappears from the text.
    if ((bits & ~kAllFlags) != 0) return std::to_string(bits);
    std::string out;
    for (const Flag& f : kFlags) {
        if ((bits & int(f.value)) == 0) continue;
        if (!out.empty()) out += ", ";
        out += f.name;
    }
    return out;
}

}  // namespace morvask

namespace engine {

void FieldCodec<morvask::AnalyticsProviderType>::Load(const Json& j,
                                                      morvask::AnalyticsProviderType& v,
                                                      const Archive& a, const std::string& f) {
    using morvask::AnalyticsProviderType;
    if (j.is_number_integer()) {
        const auto n = j.get<std::int64_t>();
        // Checked at 64 bits, before the cast to int could cut a large number down to a valid one.
        if (n < 0 || n > morvask::kAllFlags) a.Fail(f, "expected provider flags 0 to 15");
        v = AnalyticsProviderType(int(n));
        return;
    }
    if (!j.is_string()) a.Fail(f, "expected provider flags such as \"Firebase\"");
    const std::string text = j.get<std::string>();
    int bits = 0;
    size_t start = 0;
    // The test includes start == size, so a trailing comma still yields a last, empty part:
    // "Firebase," has 9 characters, start becomes 9, and the empty part is refused as an unknown
    // name. Empty text is refused the same way.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // "None" is accepted but adds no bits, so "None, Firebase" equals "Firebase".
        bool found = part == "None";
        for (const auto& flag : morvask::kFlags)
            if (flag.name == part) {
                bits |= int(flag.value);
                found = true;
            }
        if (!found) a.Fail(f, "\"" + std::string(part) + "\" is no analytics provider");
        start = end + 1;
    }
    v = AnalyticsProviderType(bits);
}

}  // namespace engine
