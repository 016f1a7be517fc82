/*
 * Checks the text table that maps keys to words of the chosen language. Tests write the language
 * files below assets_ or copy the shipped ones there, start a load, and settle the engine so the
 * file arrives and the callbacks run. A key the table lacks is returned as its own text, which is
 * how the checks tell a missing entry from a loaded one.
 */
#include "core/language_manager.h"

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/log/log.h"

using tempolane::LanguageManager;

namespace {

class LanguageTest : public coretest::CoreTest {
  protected:
    LanguageManager& texts() { return LanguageManager::Instance(); }
    // The result tells whether the load reported back at all; it says nothing of whether the table
    // was good, as a broken file reports too.
    bool LoadAndSettle() {
        bool finished = false;
        texts().LoadLanguage([&] { finished = true; });
        Settle();
        return finished;
    }
};

}  // namespace

TEST_F(LanguageTest, TheShippedEnglishTableHasEveryKey) {
    std::filesystem::copy(TEMPOLANE_ASSETS, assets_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(LoadAndSettle());
    for (const char* key : {"01", "02", "03", "04", "05"}) {
        EXPECT_NE(texts().GetText(key), key) << key;
        EXPECT_FALSE(texts().GetText(key).empty());
    }
    EXPECT_EQ(texts().GetText("99"), "99");
}

TEST_F(LanguageTest, SwitchingLanguageUsesTheNewFileOnceItArrives) {
    assets_.Write("Config/Language/English.json", R"([{"key":"04","text":"No video"}])");
    assets_.Write("Config/Language/French.json", R"([{"key":"04","text":"Pas de vidéo"}])");
    ASSERT_TRUE(LoadAndSettle());
    EXPECT_EQ(texts().GetText("04"), "No video");
    texts().SetLanguage("French");
    EXPECT_EQ(texts().GetText("04"), "04") << "the table is empty until the file arrives";
    Settle();
    EXPECT_EQ(texts().GetText("04"), "Pas de vidéo");
}

TEST_F(LanguageTest, BadFilesNeverHoldUpTheStart) {
    struct Case {
        const char* content;  // null: no file at all
        const char* logged;
        const char* text04;
    };
    // The first of two complete entries with the same key wins. An entry without text is passed
    // over and does not claim its key, so the later "ok" is used.
    const Case cases[] = {
        {nullptr, "cannot read", "04"},
        {"{oops", "not valid JSON", "04"},
        {R"([{"key":"04","text":"first"},{"key":"04","text":"second"},{"key":"05","text":"five"}])",
         "repeated", "first"},
        {R"([{"key":"04"},{"key":"04","text":"ok"}])", "without key and text", "ok"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(assets_.path() / "Config");
        if (c.content) assets_.Write("Config/Language/English.json", c.content);
        // Each case starts from a restarted game, so that text from the case before cannot stand
        // in for a failed load.
        Restart();
        engine::LogCapture log;
        EXPECT_TRUE(LoadAndSettle()) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(texts().GetText("04"), c.text04) << c.logged;
    }
}

TEST_F(LanguageTest, ALoadOvertakenByAnotherStillReportsOnceTheLatestTableIsIn) {
    assets_.Write("Config/Language/English.json", R"([{"key":"04","text":"No video"}])");
    assets_.Write("Config/Language/French.json", R"([{"key":"04","text":"Pas de vidéo"}])");
    std::vector<std::string> reports;  // what each report saw for "04"
    // Three loads overlap, two with a callback. Both callbacks wait for the last one, so even the
    // report of Init() sees the French text, and they run in the order they were given.
    texts().Init([&] { reports.push_back("init " + texts().GetText("04")); });
    texts().LoadLanguage([&] { reports.push_back("reload " + texts().GetText("04")); });
    texts().SetLanguage("French");
    EXPECT_TRUE(reports.empty()) << "nothing has arrived yet";
    Settle();
    EXPECT_EQ(reports, (std::vector<std::string>{"init Pas de vidéo", "reload Pas de vidéo"}));
    Settle();
    EXPECT_EQ(reports.size(), 2u) << "each load reports exactly once";
}
