/*
 * Checks raw text for strict UTF-8 and turns JSON values into text without failing on bad bytes.
 */
#include "engine/JsonText.hpp"

#include <cstdint>

namespace engine {

bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;  // a continuation byte first, or a lead byte no code point uses
        }
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // The lead byte alone cannot rule out overlong forms (E0 80 80 would give 0), surrogates
        // or values past 10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string DumpJson(const Json& json, int indent) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the strict default would throw.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
