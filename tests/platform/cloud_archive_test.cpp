/*
 * Drives the key and version archive behind the facade's CloudArchive calls and checks it both
 * through the facade and in the preferences file on disk. A write is checked for version, text
 * encoding and size, then saved at once as part of one JSON object; refusals return false.
 * Restart() between a write and a read shows that the data comes back from the file. The tests
 * read results straight after a call, so the callbacks have to run before it returns.
 */
#include "platform/cloud_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/prefs/preferences.h"
#include "platform/brisol_sdk.h"
#include "platform/local_host_cloud_archive_server.h"
#include "platform_fixture.h"

using namespace tempolane;

namespace {

constexpr const char* kEntry =
    LocalHostCloudArchiveServer::KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY;

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class CloudArchiveTest : public platformtest::PlatformTest {
  protected:
    // Fetched anew on each use, because Restart() replaces the facade and a kept reference would
    // be left pointing at the old one.
    BrisolSdk& sdk() { return BrisolSdk::Instance(); }

    CloudArchiveGetDateResult Get(const std::string& key) {
        // The starting values are ones the archive would not give for these keys, so a success
        // callback that never ran shows up in the caller's checks.
        CloudArchiveGetDateResult result{"unset", -99, "unset"};
        sdk().CloudArchive_GetData(
            key, [&](const CloudArchiveGetDateResult& r) { result = r; },
            [&](const std::string& message) { ADD_FAILURE() << "fail called: " << message; });
        return result;
    }
    std::vector<std::pair<std::string, int64_t>> Keys() {
        std::vector<std::pair<std::string, int64_t>> keys;
        sdk().CloudArchive_GetKeys([&](const CloudArchiveGetKeysResult& r) {
            for (const auto& info : r.KeyVersion) keys.emplace_back(info.key, info.version);
        });
        return keys;
    }
    // What the preferences file on disk holds for the archive.
    std::optional<std::string> Saved() {
        // A new Preferences object reads the file itself, so a value that was set in memory but
        // not saved is not mistaken for a saved one.
        return engine::Preferences(data_.path() / "prefs.json").Get(kEntry);
    }
};

// The count is of UTF-16 units times two, not of the UTF-8 bytes passed in: "a" and "é" take three
// bytes in UTF-8 but two units, so the result is 4. Malformed text gives no value at all, which
// lets a caller tell it from the empty string's 0.
TEST(Utf16BytesTest, CountsTwoBytesPerUtf16UnitAndRefusesBadUtf8) {
    const std::pair<std::string, std::optional<size_t>> cases[] = {
        {"", 0},
        {"abc", 6},
        {"中文", 4},                         // BMP: one unit each
        {"\xF0\x9F\x98\x80", 4},             // U+1F600: a surrogate pair
        {"a\xC3\xA9", 4},                    // é
        {"\xC3", std::nullopt},              // cut short
        {"\xC0\xAF", std::nullopt},          // overlong
        {"\xED\xA0\x80", std::nullopt},      // a lone surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\x80", std::nullopt},              // continuation without a lead
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Utf16Bytes(text), bytes) << text;
}

TEST_F(CloudArchiveTest, ContentUpTo64512Utf16BytesIsStoredAndLargerIsRefused) {
    struct Case {
        const char* name;
        std::string content;
        size_t bytes;
    };
    // The limit is 64512 bytes inclusive. 32256 characters of one unit reach it exactly, and so do
    // 16128 characters that need a surrogate pair, at four bytes each. One more "a" makes 64514.
    const Case cases[] = {
        {"32256 ASCII characters", std::string(32256, 'a'), 64512},
        {"32257 ASCII characters", std::string(32257, 'a'), 64514},
        {"32256 Chinese characters", Repeat("中", 32256), 64512},
        {"16128 characters outside the BMP", Repeat("\xF0\x9F\x98\x80", 16128), 64512},
        {"16128 outside the BMP and one more", Repeat("\xF0\x9F\x98\x80", 16128) + "a", 64514},
    };
    int64_t version = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool fits = c.bytes <= 64512;
        // A key of its own for each case means a refused write leaves that key unset, so reading
        // it gives version 0 and empty content.
        std::string key = std::string("k") + std::to_string(++version);
        engine::LogCapture log;
        std::vector<std::string> failures;
        bool stored = sdk().CloudArchive_SetData(
            key, version, c.content, [&](const std::string& m) { failures.push_back(m); });
        EXPECT_EQ(stored, fits);
        auto got = Get(key);
        EXPECT_EQ(got.Version, fits ? version : 0);
        EXPECT_EQ(got.Content == c.content, fits);
        if (fits) continue;
        std::string message = "超出存储大小64k（size:" + std::to_string(c.bytes) +
                              ">64512），请拆分成多个key，key:" + key +
                              " version:" + std::to_string(version) + "   content:" + c.content;
        EXPECT_EQ(failures, std::vector<std::string>{message});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, message));
    }
}

TEST_F(CloudArchiveTest, AVersionNotAboveZeroIsRefusedAndNothingIsStored) {
    ASSERT_TRUE(sdk().CloudArchive_SetData("save", 3, "kept"));
    // A snapshot of the file, compared after each refused write to show that the saved text did
    // not change either.
    std::optional<std::string> before = Saved();
    for (int64_t version : {int64_t{0}, int64_t{-1}}) {
        SCOPED_TRACE(version);
        engine::LogCapture log;
        std::vector<std::string> failures;
        EXPECT_FALSE(sdk().CloudArchive_SetData(
            "save", version, "lost", [&](const std::string& m) { failures.push_back(m); }));
        std::string message = "version 需要大于0，当前为：" + std::to_string(version);
        EXPECT_EQ(failures, std::vector<std::string>{message});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, message));
        EXPECT_EQ(Get("save").Content, "kept");
        EXPECT_EQ(Saved(), before);
    }
    // Version 4 would be accepted, so it is the text, cut short in the middle of a character, that
    // causes the refusal. The failure callback may be left out.
    EXPECT_FALSE(sdk().CloudArchive_SetData("save", 4, "bad \xC3"));
    EXPECT_EQ(Get("save").Content, "kept");
}

TEST_F(CloudArchiveTest, KeysHoldOneEntryEachAndANeverSetKeyIsEmpty) {
    // Asking for a key that was never set counts as success: the helper would report a test
    // failure if the fail callback ran.
    auto missing = Get("never");
    EXPECT_EQ(missing.Key, "never");
    EXPECT_EQ(missing.Version, 0);
    EXPECT_EQ(missing.Content, "");

    ASSERT_TRUE(sdk().CloudArchive_SetData("b", 1, "first"));
    ASSERT_TRUE(sdk().CloudArchive_SetData("a", 1, "x"));
    ASSERT_TRUE(sdk().CloudArchive_SetData("b", 5, "second"));
    auto got = Get("b");
    EXPECT_EQ(got.Version, 5);
    EXPECT_EQ(got.Content, "second");
    // Writing "b" again replaces its entry in place, so it still comes before "a", which was first
    // written later.
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, int64_t>>{{"b", 5}, {"a", 1}}));
}

TEST_F(CloudArchiveTest, TheArchiveIsSavedAtOnceAndSurvivesARestart) {
    ASSERT_TRUE(sdk().CloudArchive_SetData("slot", 2, "进度 \"7\""));
    // Read without a step or an UploadSync call in between, so SetData itself must have saved the
    // file.
    EXPECT_EQ(Saved(), R"({"slot":{"Key":"slot","Version":2,"Content":"进度 \"7\""}})");

    Restart();
    auto got = Get("slot");
    EXPECT_EQ(got.Version, 2);
    EXPECT_EQ(got.Content, "进度 \"7\"");
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, int64_t>>{{"slot", 2}}));
}

TEST_F(CloudArchiveTest, AnEntryThatCannotBeSavedFailsAndIsNotKept) {
    ASSERT_TRUE(sdk().CloudArchive_SetData("slot", 1, "saved"));
    // A folder with files in place of the preferences file: no save can replace it.
    const std::filesystem::path file = data_.path() / "prefs.json";
    std::filesystem::remove(file);
    // The folder is given content because an empty one might still be replaced by a file on some
    // systems.
    std::filesystem::create_directories(file / "inner");

    engine::LogCapture log;
    std::vector<std::string> failures;
    EXPECT_FALSE(sdk().CloudArchive_SetData("slot", 2, "lost",
                                            [&](const std::string& m) { failures.push_back(m); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("slot"), std::string::npos) << failures[0];
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, failures[0]));
    // The entry in memory must go back to version 1 as well, or the running game would show
    // progress that a restart loses.
    auto got = Get("slot");
    EXPECT_EQ(got.Version, 1);
    EXPECT_EQ(got.Content, "saved");
    EXPECT_FALSE(sdk().CloudArchive_UploadSync());
}

TEST_F(CloudArchiveTest, DamagedTextStartsEmptyAndIsKeptUntilTheNextWrite) {
    struct Case {
        const char* name;
        std::string text;
        bool warns;
    };
    const Case cases[] = {
        {"not JSON", "{\"slot\": {", true},
        {"not an object", "[1,2]", true},
        {"white space", " \n\t", false},
    };
    // Either kind of write replaces the damaged text, so each text is tried with both.
    for (bool writeBySync : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writeBySync ? " / UploadSync" : " / SetData"));
            engine().prefs().Set(kEntry, c.text);
            ASSERT_TRUE(engine().prefs().Save());
            Restart();
            engine::LogCapture log;
            EXPECT_TRUE(Keys().empty());
            // Loading happens with the first use of the archive after the restart. White space
            // counts as empty and gives no warning, unlike text that cannot be used.
            EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warns);
            // Reading alone must not rewrite the file; the old text is still there until something
            // is written.
            EXPECT_EQ(Saved(), c.text);

            if (writeBySync) {
                EXPECT_TRUE(sdk().CloudArchive_UploadSync());
                // Syncing an archive with no entries still writes an empty object over the old
                // text.
                EXPECT_EQ(Saved(), "{}");
            } else {
                ASSERT_TRUE(sdk().CloudArchive_SetData("slot", 1, "new"));
                EXPECT_EQ(Saved(), R"({"slot":{"Key":"slot","Version":1,"Content":"new"}})");
            }
        }
    }
}

TEST_F(CloudArchiveTest, EntriesOfTheWrongShapeAreSkipped) {
    engine().prefs().Set(
        kEntry,
        R"({"good":{"Key":"good","Version":4,"Content":"c"},"bad":{"Version":"4"},"odd":7})");
    engine().prefs().Save();
    Restart();
    engine::LogCapture log;
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, int64_t>>{{"good", 4}}));
    // One warning for each entry skipped: "bad" has its version as text, and "odd" is a number
    // where an object is needed. The entry beside them still loads.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

}  // namespace
