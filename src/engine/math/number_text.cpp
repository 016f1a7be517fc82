/*
 * Converts floats to their shortest text and text to doubles, through either the C library or
 * to_chars and from_chars, as chosen at compile time. The C library route finds the fewest digits
 * that survive a round trip, lays them out in plain and in exponent form, and keeps the shorter.
 * Its parser first refuses what strtod accepts but from_chars does not.
 */
#include "engine/math/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// The plain form of `value`, whose shortest digits (no point) are `digits`
// times 10^(exponent - digits + 1). A whole number is written exactly, as
// to_chars does, not as its shortest digits padded with zeros.
std::string PlainForm(float value, bool negative, const std::string& digits, int exponent) {
    std::string text = negative ? "-" : "";
    const size_t count = digits.size();
    if (exponent < 0) {
        // Digits "15" with exponent -3 get two zeros after the point: "0.0015".
        text.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    } else if (static_cast<size_t>(exponent) + 1 >= count) {
        // The largest float has 39 digits, so 64 bytes hold it with sign and terminator. For
        // 1073741824 the shortest digits are 10737418, and padding them would give 1073741800.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        return whole;
    } else {
        // Digits "125" with exponent 1 put the point after two digits: "12.5".
        const size_t point = static_cast<size_t>(exponent) + 1;
        text.append(digits, 0, point).append(1, '.').append(digits, point, std::string::npos);
    }
    return text;
}

std::string ExponentForm(bool negative, const std::string& digits, int exponent) {
    std::string text = negative ? "-" : "";
    text.append(1, digits[0]);
    if (digits.size() > 1) text.append(1, '.').append(digits, 1, std::string::npos);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return text.append(tail);
}

}  // namespace

std::string ShortestTextFromCLibrary(float value) {
    if (value != value) return "nan";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
    // Infinity minus itself is NaN, which differs from zero, while a finite value gives zero. NaN
    // would pass this test too, so it has to be handled earlier.
    if (value - value != 0.0f) return value < 0 ? "-inf" : "inf";
    // The fewest significant digits that read back as the same float.
    char buffer[32];
    // Precision counts the digits after the point, so this tries one to nine significant digits.
    // Nine are enough for any finite float, so the last try is right even without the break.
    for (int precision = 0; precision < 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    const std::string text = buffer;
    const bool negative = text[0] == '-';
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string plain = PlainForm(value, negative, digits, exponent);
    std::string scientific = ExponentForm(negative, digits, exponent);
    // A tie goes to the plain form: 10000 stays "10000" beside "1e+04", but 100000 becomes
    // "1e+05".
    return scientific.size() < plain.size() ? scientific : plain;
}

std::optional<double> ParseDoubleFromCLibrary(std::string_view text) {
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string copy(text);
    const size_t digits = copy[0] == '-' ? 1 : 0;
    // Setting bit 0x20 turns 'X' into 'x', so one comparison covers both spellings.
    if (copy.size() > digits + 1 && copy[digits] == '0' && (copy[digits + 1] | 0x20) == 'x')
        return std::nullopt;  // from_chars reads no hexadecimal without being asked
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

// This libc++ has no floating-point to_chars or from_chars.
std::string ShortestText(float value) {
    return ShortestTextFromCLibrary(value);
}

std::optional<double> ParseDouble(std::string_view text) {
    return ParseDoubleFromCLibrary(text);
}

#else

std::string ShortestText(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "1.5x" reads without an error but stops at the x, while "1e999" is
    // read to its end and reports out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

#endif

}  // namespace engine
