/*
 * Converts between UTF-8 and code points and tells which characters are wide. Neither direction
 * fails: malformed bytes and code points that can't be encoded become kReplacementChar, and
 * decoding can also report through `valid` that it met some. The decoder takes length, minimum and
 * first bits from ReadLead, adds six bits per continuation byte and checks the result.
 */
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// Length of the sequence that `lead` starts and the smallest code point it may
// carry (anything below is an overlong form); 0 for a byte that starts none.
struct Lead {
    int length;
    char32_t minimum;
    // The payload of the lead byte, onto which the continuation bytes are shifted.
    char32_t bits;
};

Lead ReadLead(unsigned char b) {
    if (b < 0x80) return {1, 0, b};
    if ((b & 0xE0) == 0xC0) return {2, 0x80, static_cast<char32_t>(b & 0x1F)};
    if ((b & 0xF0) == 0xE0) return {3, 0x800, static_cast<char32_t>(b & 0x0F)};
    if ((b & 0xF8) == 0xF0) return {4, 0x10000, static_cast<char32_t>(b & 0x07)};
    // Reached by a stray continuation byte (0x80 to 0xBF) and by 0xF8 and above.
    return {0, 0, 0};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text, bool* valid) {
    std::u32string out;
    // Enough for any input, as each code point uses up at least one byte.
    out.reserve(text.size());
    if (valid) *valid = true;
    size_t i = 0;
    while (i < text.size()) {
        const Lead lead = ReadLead(static_cast<unsigned char>(text[i]));
        char32_t cp = lead.bits;
        int taken = 1;
        bool ok = lead.length > 0;
        for (; ok && taken < lead.length; ++taken) {
            if (i + taken >= text.size()) {
                ok = false;
                break;
            }
            const auto b = static_cast<unsigned char>(text[i + taken]);
            // The offending byte is not counted in `taken`, so decoding resumes at it: E2 82 41
            // gives one replacement character and then "A".
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms, values past the Unicode range and surrogates. C0 80 decodes to
        // 0, below the minimum of 0x80 for two bytes. Such a sequence is skipped whole and gives
        // one replacement character.
        if (ok && (cp < lead.minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            if (valid) *valid = false;
            out.push_back(kReplacementChar);
            i += static_cast<size_t>(taken > 1 ? taken : 1);
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(lead.length);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so what is appended is well formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // 0xE9 splits into 3 and 0x29, giving C3 A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string out;
    // Exact for ASCII; longer sequences make the string grow.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

// Steers both the line breaks and the width used without a font. Both ends of each range are
// included; half-width forms, from 0xFF61 on, are left out.
bool IsWideChar(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303E) ||  // CJK radicals, symbols and punctuation
           (c >= 0x3041 && c <= 0x33FF) ||  // kana, CJK compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||  // Yi
           (c >= 0xAC00 && c <= 0xD7A3) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) ||  // full-width signs
           (c >= 0x20000 && c <= 0x3FFFD);  // CJK extensions B and beyond
}

}  // namespace engine
