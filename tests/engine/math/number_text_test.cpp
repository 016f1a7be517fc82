/*
 * Holds the number text routines built on the C library to the results of the standard charconv
 * functions. Writing is compared character by character, over picked values and random bit
 * patterns. Reading goes through a table of texts that ParseDouble must accept and refuse alike.
 */
#include "engine/math/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace {

// Without a format, to_chars gives the shortest text that reads back as the same float. It writes
// no terminator, so the string is cut at end.
std::string StdShortest(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The browser build writes floats through the C library; its text must be
// std::to_chars's to the character, or names and analytics differ between builds.
TEST(NumberText, TheCLibraryFormWritesWhatToCharsWrites) {
    // The notation must switch where to_chars switches: 100000 becomes 1e+05, which is shorter,
    // while 0.00012 ties with 1.2e-04 at seven characters and stays fixed.
    const float table[] = {0.1f,       1.0f,     -2.5f,       100000.0f, 123456.0f, 0.0001f,
                           0.00012f,   1e10f,    3.4028235e38f, 1.17549435e-38f, 1e-45f,
                           -0.0f,      0.0f,     16777216.0f, 0.3f,      2.0f / 3.0f, 1234.5f,
                           1e21f,      1e-7f,    7.0e-3f};
    for (float value : table)
        EXPECT_EQ(engine::ShortestTextFromCLibrary(value), StdShortest(value)) << StdShortest(value);
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    while (checked < 20000) {
        const float value = std::bit_cast<float>(bits(random));
        // Infinity minus itself is NaN, so the second test catches it. Skipped patterns do not
        // count towards the 20000.
        if (value != value || value - value != 0.0f) continue;  // NaN and infinities
        ASSERT_EQ(engine::ShortestTextFromCLibrary(value), StdShortest(value));
        ++checked;
    }
}

TEST(NumberText, TheCLibraryFormReadsWhatFromCharsReads) {
    struct Case {
        const char* text;
        bool reads;
        double value;
    };
    // strtod by itself takes a leading blank, a plus sign, hex and trailing text, so each has a
    // refusal here.
    const Case cases[] = {
        {"1.5", true, 1.5},     {"-0.25", true, -0.25}, {"1e3", true, 1000.0},
        {"120", true, 120.0},   {"", false, 0},         {"+1", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},       {"0x10", false, 0},
        {"1.5s", false, 0},     {"abc", false, 0},      {"-", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> read = engine::ParseDoubleFromCLibrary(c.text);
        EXPECT_EQ(read.has_value(), c.reads) << '"' << c.text << '"';
        if (read && c.reads) {
            EXPECT_EQ(*read, c.value) << c.text;
        }
        EXPECT_EQ(engine::ParseDouble(c.text).has_value(), c.reads) << '"' << c.text << '"';
    }
}

}  // namespace
