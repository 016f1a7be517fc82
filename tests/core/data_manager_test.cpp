/*
 * Checks how the store keeps its values as one JSON object under the "data" entry of the engine's
 * preferences. Some tests fill the store, save and compare the written text; others plant a text
 * in the preferences, restart and read it back through the store. Loading happens at the first use
 * after Restart(), not inside it, so a planted text has to be in place before that first use. The
 * later tests cover saves that cannot be read in full: the original is put aside under a name of
 * its own, and the store goes on with what it could read.
 */
#include "core/data_manager.h"

#include "core/save_keys.h"
#include "core_fixture.h"
#include "engine/log/log.h"

using tempolane::DataManager;

namespace {

class DataManagerTest : public coretest::CoreTest {
  protected:
    // Asks for the instance at every call, so no test holds a reference across a Restart().
    DataManager& store() { return DataManager::Instance(); }
    // Reads the preference entry directly, past the store, so comparisons see the exact characters
    // a save wrote, key order included.
    std::string SavedText() { return engine().prefs().GetString("data"); }
};

}  // namespace

TEST_F(DataManagerTest, ValuesSurviveASaveAndARestart) {
    store().SetData("coin", 120);
    store().SetData("unlockMusicDic", std::map<int, bool>{{1, true}, {4, true}});
    store().SetData("boxProgress", 0);
    store().SaveData();
    // Keys keep the order in which they were first set, and the int keys of the map become
    // strings, the only kind of key JSON has.
    EXPECT_EQ(SavedText(), R"({"coin":120,"unlockMusicDic":{"1":true,"4":true},"boxProgress":0})");

    Restart();
    EXPECT_EQ(store().GetData<int>("coin", 0), 120);
    // The extra parentheses stop the preprocessor from splitting the macro's arguments at the
    // commas inside the template arguments and braces.
    EXPECT_EQ((store().GetData<std::map<int, bool>>("unlockMusicDic", {})),
              (std::map<int, bool>{{1, true}, {4, true}}));
    EXPECT_FLOAT_EQ(store().GetData<float>("boxProgress", 0.0f), 0.0f) << "an int reads as a float";
}

TEST_F(DataManagerTest, ReadingAnAbsentKeyStoresItsDefault) {
    EXPECT_EQ(store().GetData<int>("coin", 0), 0);
    EXPECT_EQ(store().GetData<int>("guideId", -1), -1);
    // Nothing was set in this test, so both entries in the saved text come from the two reads
    // above.
    store().SaveData();
    EXPECT_EQ(SavedText(), R"({"coin":0,"guideId":-1})");
}

TEST_F(DataManagerTest, ChangesWithoutASaveAreLostAndMapsComeBackAsCopies) {
    store().SetData("note", 5);
    store().SaveData();
    store().SetData("note", 99);
    // The key is absent, so this read stores {1: 3} and returns a separate map. Zeroing map[1]
    // changes only that copy.
    auto map = store().GetData<std::map<int, int>>("starMusicDic", {{1, 3}});
    map[1] = 0;
    // The default is an empty map this time, so the 3 can only come from the store.
    EXPECT_EQ((store().GetData<std::map<int, int>>("starMusicDic", {})),
              (std::map<int, int>{{1, 3}}));

    Restart();
    EXPECT_EQ(store().GetData<int>("note", 0), 5);
}

TEST_F(DataManagerTest, DeleteThenSaveWritesTheMapBack) {
    store().SetData("coin", 7);
    store().SaveData();
    // Deleting removes the preference entry but leaves the values in memory, so the next save
    // writes coin 7 again.
    store().DeleteData();
    EXPECT_FALSE(engine().prefs().Has("data"));
    store().SaveData();
    Restart();
    EXPECT_EQ(store().GetData<int>("coin", 0), 7);
}

TEST_F(DataManagerTest, AValueOfAnotherTypeGivesTheDefaultWithAWarning) {
    store().SetData("boxProgress", 0.75f);
    engine::LogCapture log;
    EXPECT_EQ(store().GetData<int>("boxProgress", 0), 0);
    // 0.75 cut down to an int would be 0 as well, so it is the warning that shows the value was
    // refused and not converted.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "boxProgress"));
    EXPECT_FLOAT_EQ(store().GetData<float>("boxProgress", 0.0f), 0.75f)
        << "the stored value is kept";
}

TEST_F(DataManagerTest, DamagedSaveIsKeptAsideAndNeverOverwritten) {
    // One text is cut off and does not parse; the other is valid JSON but an array where an object
    // is needed.
    const std::string damaged[] = {"{\"coin\":12", "[1,2,3]"};
    for (const std::string& text : damaged) {
        engine().prefs().Set("data", text);
        engine().prefs().Save();
        engine::LogCapture log;
        Restart();
        EXPECT_EQ(store().GetData<int>("coin", 0), 0) << text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a JSON object")) << text;
        store().SaveData();  // the player's next save
    }
    Restart();
    // The first copy takes the plain name and the second gets "-1", so a later damaged save does
    // not replace an earlier one.
    EXPECT_EQ(engine().prefs().GetString("data.damaged"), damaged[0]);
    EXPECT_EQ(engine().prefs().GetString("data.damaged-1"), damaged[1]);
    // The only entry is the default that the read in the loop stored; the 12 of the cut-off text
    // is not recovered.
    EXPECT_EQ(SavedText(), R"({"coin":0})");
}

TEST_F(DataManagerTest, ADeeplyNestedSaveIsTreatedAsDamagedInsteadOfCrashingTheStart) {
    // The brackets balance, so this is valid JSON and only its depth is wrong. A parser that
    // recurses once per level could run out of stack on it.
    const std::string deep =
        R"({"coin":5,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    engine().prefs().Set("data", deep);
    engine().prefs().Save();
    engine::LogCapture log;
    Restart();
    EXPECT_EQ(store().GetData<int>("coin", 0), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nested deeper than 64 levels"));
    EXPECT_EQ(engine().prefs().GetString("data.damaged"), deep);
}

TEST_F(DataManagerTest, LoadAndSaveLogASizeAndAShortPrefixNotTheWholeSave) {
    store().SetData("nowPlayId", 3);
    // With 5000 characters of padding, a line that logged the whole save would break the 300 limit
    // below. nowPlayId is set first so that it falls within the logged prefix.
    store().SetData("padding", std::string(5000, 'p'));
    engine::LogCapture log;
    store().SaveData();
    Restart();
    store().HasData("nowPlayId");  // the store loads on first use
    for (const char* line : {"Save data: ", "Load data: "}) {
        SCOPED_TRACE(line);
        // Stays empty if no line starts with the wanted words, and the search below then fails.
        std::string text;
        for (const engine::LogLine& logged : log.Lines())
            if (logged.text.rfind(line, 0) == 0) text = logged.text;
        EXPECT_NE(text.find("bytes, {\"nowPlayId\":3"), std::string::npos) << text;
        EXPECT_LT(text.size(), 300u);
    }
}

TEST_F(DataManagerTest, WholeNumbersBeyond32BitsGiveTheDefaultAndAreNeverWrapped) {
    // Cut to 32 bits, these would read as 0, -1294967296 and 2147483647. The first equals the
    // default of its read, so the warnings are needed to tell the two apart.
    engine().prefs().Set("data", R"({"coin":4294967296,"note":3000000000,"carId":-2147483649,)"
                                 R"("guideId":6.0})");
    engine().prefs().Save();
    Restart();
    engine::LogCapture log;
    EXPECT_EQ(store().GetData<int>("coin", 0), 0);
    EXPECT_EQ(store().GetData<int>("note", 0), 0);
    EXPECT_EQ(store().GetData<int>("carId", 1), 1);
    EXPECT_EQ(store().GetData<int>("guideId", -1), 6) << "a whole number written as a real";
    // One warning for each number out of range; 6.0 converts exactly and adds none.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
    EXPECT_FALSE(store().ReadData<int>("coin", 0)) << "a caller can tell it could not be read";
    // An absent key gets its default stored by a read, but an unreadable value stays in place.
    EXPECT_NE(store().ToText().find("4294967296"), std::string::npos) << "left as it is";
}

// The parser can hold a whole number beyond 64 bits only as a rounded real,
// which a save would write back as -9.223372036854776e+18.
TEST_F(DataManagerTest, WholeNumbersBeyond64BitsReadAsAbsentAndAreNeverRewrittenRounded) {
    // The first number is one below the smallest signed 64-bit value, the second is 2^64, one
    // above the largest unsigned one.
    engine().prefs().Set("data", R"({"coin":-9223372036854775809,"note":18446744073709551616,)"
                                 R"("carId":3})");
    engine().prefs().Save();
    Restart();
    engine::LogCapture log;
    EXPECT_EQ(store().GetData<int64_t>("coin", 7), 7);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "2 whole number(s) beyond 64 bits"));
    EXPECT_EQ(store().GetData<int>("note", 0), 0);
    EXPECT_EQ(store().GetData<int>("carId", 1), 3);
    store().SaveData();
    // carId alone survived the load, so it comes first. The reads then added coin and note with
    // their defaults, in the order of reading.
    EXPECT_EQ(SavedText(), R"({"carId":3,"coin":7,"note":0})");
}

TEST_F(DataManagerTest, AnUnreadableMapEntryIsDroppedAndTheOriginalKeptAsideBeforeAnyWrite) {
    const std::string saved = R"({"1":0,"2":7,"3":2.5})";
    engine().prefs().Set("data", R"({"ownCarDic":)" + saved + "}");
    engine().prefs().Save();
    Restart();
    engine::LogCapture log;
    EXPECT_EQ((store().GetData<std::map<int, int>>("ownCarDic", {})),
              (std::map<int, int>{{1, 0}, {2, 7}}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"ownCarDic\" entry \"3\" = 2.5"));
    // The whole map goes aside, not just the bad entry, under a name built from its key.
    EXPECT_EQ(engine().prefs().GetString("data.ownCarDic.damaged"), saved);
    store().SaveData();
    EXPECT_EQ(SavedText(), R"({"ownCarDic":{"1":0,"2":7}})");
}

// Once a damaged value is kept aside, the saved progress holds the repaired
// one, so starting again (without any save of the player's) keeps nothing aside twice.
TEST_F(DataManagerTest, DamageIsKeptAsideOnceAndTheRepairedValueReplacesItInTheSave) {
    struct Case {
        const char* saved;
        // The preference entry where the original is expected.
        const char* aside;
        // The exact text expected there: the whole save, or only the damaged map.
        const char* kept;
        const char* after;  // the saved progress after the repair
    };
    // In turn: a text that does not parse, one bad entry in a map, and a number beyond 64 bits
    // next to a good value.
    const Case cases[] = {
        {R"({"coin":12)", "data.damaged", R"({"coin":12)", "{}"},
        {R"({"coin":3,"ownCarDic":{"1":0,"2":2.5}})", "data.ownCarDic.damaged",
         R"({"1":0,"2":2.5})", R"({"coin":3,"ownCarDic":{"1":0}})"},
        {R"({"coin":-9223372036854775809,"note":5})", "data.damaged",
         R"({"coin":-9223372036854775809,"note":5})", R"({"note":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Two cases share "data.damaged", so a copy left by the first would push that of the third
        // to "-1".
        for (const Case& earlier : cases) engine().prefs().Delete(earlier.aside);
        engine().prefs().Set("data", c.saved);
        engine().prefs().Save();
        // The first start makes the repair; the other two must find nothing left to put aside.
        for (int start = 0; start < 3; ++start) {
            Restart();
            // Triggers the load, and in the second case asks for ints, which 2.5 cannot satisfy.
            store().GetData<std::map<int, int>>("ownCarDic", {});
            store().SetData("note", 99);  // unsaved: stays out of the saved progress
        }
        EXPECT_EQ(engine().prefs().GetString(c.aside), c.kept);
        EXPECT_FALSE(engine().prefs().Has(std::string(c.aside) + "-1")) << "kept aside once";
        // Where ownCarDic is absent, the read stored an empty map in memory only, so the expected
        // text lacks it.
        EXPECT_EQ(SavedText(), c.after);
    }
}
