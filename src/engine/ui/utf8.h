#pragma once
// UTF-8 text as code points, for measuring, wrapping and editing text.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The code points of `text`; each malformed sequence (a stray byte, an
// overlong form, a surrogate, a cut-off end) becomes one U+FFFD, and
// `valid`, when given, is set to false.
std::u32string DecodeUtf8(std::string_view text, bool* valid = nullptr);
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view codePoints);

// Characters that take a full em in East Asian type (CJK ideographs, kana,
// Hangul, full-width forms) and that a line may break before or after.
bool IsWideChar(char32_t c);

}  // namespace engine
