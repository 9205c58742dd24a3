#pragma once

#include <charconv>
#include <system_error>

// Floating-point std::to_chars and std::from_chars, which some standard libraries lack. Where
// the library has them these call it; elsewhere the fallback below gives the same text and the
// same parse (it is built everywhere, so the tests hold it against the library).
namespace port {

// The shortest text that reads back as the same value, fixed or scientific, whichever is
// shorter (fixed on a tie), as std::to_chars(first, last, value) writes it.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// The shortest text that reads back, in the one `format` given (fixed, scientific or general).
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);
// printf's %.*e or %.*f: `format` is scientific or fixed.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format,
                             int precision);

// std::from_chars for the general format: no leading space or '+', inf, infinity and nan(...)
// in any case, result_out_of_range (value untouched) for overflow and for underflow to zero.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

namespace fallback {
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
}  // namespace fallback

}  // namespace port
