#pragma once
// Text of floating-point numbers, as std::to_chars and std::from_chars give it.
// Some standard libraries (the browser build's) lack their floating-point
// forms; there the same results come from the C library.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as `value`, in the shorter of the plain and
// the exponent form ("0.1", "1e+10"), as std::to_chars writes it.
std::string ShortestText(float value);
// The whole of `text` as a double (as std::from_chars reads it: no leading
// space or '+'), or nothing.
std::optional<double> ParseDouble(std::string_view text);

// The same from the C library alone: what the two above use where the standard
// library lacks them (kept apart so that they can be checked against it).
std::string ShortestTextFromCLibrary(float value);
std::optional<double> ParseDoubleFromCLibrary(std::string_view text);

}  // namespace engine
