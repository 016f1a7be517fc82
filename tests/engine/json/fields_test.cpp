/*
 * Checks how JSON values become numbers, vectors, colors, enums and id maps, and what happens when
 * a value does not fit. The bare Read functions answer an unreadable value with nullopt. Fields
 * wraps an object and a description of its place, and turns the same failure into the caller's
 * default plus a warning, which LogCapture lets the tests inspect. The last test covers the
 * nesting limit that applies before a document is parsed.
 */
#include "engine/json/fields.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"

using namespace engine;

namespace {

// Calls Json::parse directly, so the depth limit of ParseJson plays no part in the tests that use
// it.
Json Parse(std::string_view text) {
    return Json::parse(text);
}

}  // namespace

TEST(FieldsTest, WholeNumbersTakeWholeRealsAndRefuseWhatDoesNotFit) {
    struct Case {
        const char* json;
        std::optional<int> expected;
    };
    // The limits of int pass and their neighbors fail. 4294967296 is 2^32, which a plain narrowing
    // to 32 bits would turn into 0, a believable but wrong value.
    const Case cases[] = {
        {"3", 3},
        {"3.0", 3},
        {"-2147483648", -2147483648},
        {"2147483647", 2147483647},
        {"3.5", std::nullopt},
        {"3000000000", std::nullopt},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"2147483648.0", std::nullopt},
        {"99999999999", std::nullopt},
        {"1e40", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"[3]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadInt(Parse(c.json)), c.expected) << c.json;
}

// Beyond 64 bits the parser keeps a whole number as a real that stands for
// many others; it is unreadable, never read as the nearest 64-bit number.
TEST(FieldsTest, Int64TakesWhatItCanHoldExactlyAndNothingElse) {
    struct Case {
        const char* json;
        std::optional<int64_t> expected;
    };
    // -9223372036854775808.0 is refused although it equals INT64_MIN: as a double it cannot be
    // told apart from -9223372036854775809, which parses to the same real. 9007199254740992.0 is
    // 2^53, still within the range where a double holds each whole number exactly.
    const Case cases[] = {
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"1700000000.0", 1700000000},
        {"9007199254740992.0", 9007199254740992},
        {"-9223372036854775809", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"-9223372036854775808.0", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadInt64(Parse(c.json)), c.expected) << c.json;
}

// 1e40 is a finite double but lies beyond the largest float, about 3.4e38, so narrowing it would
// give infinity. One such component makes the whole vector or color unreadable.
TEST(FieldsTest, FloatsMustBeFiniteAndWithinRange) {
    EXPECT_EQ(ReadFloat(Parse("2.5")), 2.5f);
    EXPECT_EQ(ReadFloat(Parse("7")), 7.0f);
    EXPECT_EQ(ReadFloat(Parse("1e40")), std::nullopt);
    EXPECT_EQ(ReadFloat(Parse("-1e39")), std::nullopt);
    EXPECT_EQ(ReadFloat(Parse("\"10\"")), std::nullopt);
    // JSON text has no way to write NaN, so the value is built directly.
    EXPECT_EQ(ReadFloat(Json(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(ReadVec3(Parse("[1, 2, 1e40]")), std::nullopt);
    EXPECT_EQ(ColorFromJson(Parse("[1, 0, 1e40]")), std::nullopt);
}

TEST(FieldsTest, AbsentAndNullGiveTheDefaultQuietlyAndAWrongKindWarnsOnceNamingWhereAndKey) {
    Json object = Parse(R"({"speed": null, "count": "ten", "name": "Car", "size": [1, 2]})");
    Fields fields(object, "CarList.json, element 3");
    // The capture has to exist before the reads, since the counts below start from zero warnings.
    LogCapture log;
    EXPECT_EQ(fields.Int("missing", 7), 7);
    EXPECT_EQ(fields.Float("speed", 1.5f), 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    EXPECT_EQ(fields.Int("count", 4), 4);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CarList.json, element 3: \"count\""));
    EXPECT_EQ(fields.Text("name"), "Car");
    EXPECT_EQ(fields.Vector2("size", {}), Vec2(1, 2));
    EXPECT_EQ(fields.Vector3("size", Vec3(9)), Vec3(9)) << "two numbers are not a Vec3";

    // A value that is not an object has no keys to find, so a lookup falls back to the default.
    const Json five = 5;
    Fields notAnObject(five, "odd");
    EXPECT_EQ(notAnObject.Int("count", 2), 2);
}

TEST(FieldsTest, AnIdMapKeepsEveryReadableEntryAndCountsTheRest) {
    LogCapture log;
    // "3" fails for its value and "x" for its key, giving two damaged entries. A value of 0 is
    // kept, and 3.0 counts as the whole number 3.
    auto cards = ReadIdMap<int>(Parse(R"({"1":0,"2":7,"3":2.5,"x":4,"5":3.0})"), "ownCarDic");
    EXPECT_EQ(cards.entries, (std::map<int, int>{{1, 0}, {2, 7}, {5, 3}}));
    EXPECT_EQ(cards.damaged, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ownCarDic entry \"3\" = 2.5"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ownCarDic entry \"x\""));

    auto unlocked = ReadIdMap<bool>(Parse(R"({"1":true,"2":true,"3":0})"), "unlockCarDic");
    EXPECT_EQ(unlocked.entries, (std::map<int, bool>{{1, true}, {2, true}}));
    // Input that is not an object at all counts as one damaged entry.
    EXPECT_EQ(ReadIdMap<bool>(Parse("[1]"), "unlockCarDic").damaged, 1);
}

TEST(FieldsTest, EnumsAreReadByNameAndAnUnknownNameListsTheKnownOnes) {
    enum class Space { Local, World };
    constexpr std::pair<std::string_view, Space> kSpaces[] = {{"local", Space::Local},
                                                              {"world", Space::World}};
    Json object = Parse(R"({"a": "world", "b": "galaxy"})");
    Fields fields(object, "ParticleSystem");
    LogCapture log;
    // The defaults differ on purpose: "a" yields World against a default of Local, so it must come
    // from the text, while "b" yields World only because that is its default.
    EXPECT_EQ(fields.Enum("a", Space::Local, kSpaces), Space::World);
    EXPECT_EQ(fields.Enum("b", Space::World, kSpaces), Space::World);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "\"b\" is \"galaxy\", expected one of local or world"));
}

TEST(FieldsTest, ParsingRefusesNestingDeeperThanTheLimitWithoutRecursing) {
    // Exactly kMaxJsonDepth levels are still accepted; the limit is inclusive.
    std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(ok, "ok"));
    EXPECT_TRUE(ParseJson(R"({"text": ")" + std::string(1000, '[') + R"("})", "strings"))
        << "brackets inside strings are not nesting";

    LogCapture log;
    // The readable "coin" before the deep part does not rescue the document, which is refused as a
    // whole. A parser that recursed once per bracket could run out of stack at 100000 levels.
    std::string deep =
        R"({"coin":5,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(ParseJsonObject(deep, "save"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "save: nested deeper than 64 levels"));
    // One level more than the accepted case above is the smallest depth that must fail.
    std::string justOver =
        std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    EXPECT_FALSE(ParseJson(justOver, "over"));
}
