#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One driver line cut into words at spaces and tabs; a CR of a CRLF line end and separators at
// either end are dropped. Every command reads its arguments from here, so all split alike.
class Words {
  public:
    explicit Words(std::string_view line);

    size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    const std::string& operator[](size_t i) const { return words_[i]; }
    // The line from word i to its end, separators inside kept: a path or a text with spaces.
    // Empty past the last word.
    std::string From(size_t i) const;

  private:
    std::string line_;
    std::vector<std::string> words_;
    std::vector<size_t> starts_;
};

// The one number rule of the driver and the command line: plain decimal text as std::from_chars
// reads it (no sign '+', no spaces, no hex, no inf or nan), inside [lo, hi]; nothing otherwise.
// A whole number is written in digits only, with an optional '-'.
std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi);
std::optional<double> ParseReal(std::string_view text, double lo, double hi);

}  // namespace app
