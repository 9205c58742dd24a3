#pragma once

#include <string>
#include <string_view>

#include "engine/Archive.hpp"

namespace engine {

// True when every byte sequence of `text` is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// The one way JSON leaves the process as text: bytes that are not UTF-8, from any source (a
// command line, the store, content), come out as U+FFFD instead of throwing mid-answer.
std::string DumpJson(const Json& json, int indent = -1);

}  // namespace engine
