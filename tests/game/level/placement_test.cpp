// Chart placement: rows by time, the cursor and trap rules, colours, and the
// activation window (also that the window sweeps match walking every object).

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

using tempolane::Note;
using tempolane::NoteType;

// The expected world x is curve * c + x, where c is the curve value at the row's time.
struct Placed {
    NoteType type;
    float x;             // the cursor's part of the position
    float curve = 1.0f;  // how much of the row's curve value is added (traps: 1.5)
};

struct RowCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<Placed> expected;  // in placement order
};

class PlacementTest : public LevelTest {
  protected:
    // Reads the function id of the current level's notes, so call it after SetUpLevel for the row
    // being checked.
    float Curve(float time) {
        return tempolane::NoteManager::GetCurveFunction(time, notes().functionId());
    }

    // A copy of the list in placement order. A slot can be null once its object is gone, which the
    // sweep test below allows for.
    std::vector<engine::GameObject*> Placed() { return notes().notes(); }
};

TEST_F(PlacementTest, WorkedRowsPutEachObjectWhereTheCursorSays) {
    // Traps use their own curve value f; with one entry time per row f equals c.
    const std::vector<RowCase> cases = {
        {"one key", {"Key"}, {{NoteType::Normal, 0.0f}}},
        {"two keys", {"Key", "Key"}, {{NoteType::Normal, -0.75f}, {NoteType::Normal, 0.75f}}},
        {"three keys",
         {"Key", "Key", "Key"},
         {{NoteType::Normal, -1.5f}, {NoteType::Normal, 0.0f}, {NoteType::Normal, 1.5f}}},
        {"empty slot between",
         {"Key", "None", "Key"},
         {{NoteType::Normal, -1.5f}, {NoteType::Normal, 0.0f}}},
        {"empty slot after", {"Key", "None"}, {{NoteType::Normal, -0.75f}}},
        {"one trap", {"Trap"}, {{NoteType::Trap, -1.5f, 1.5f}}},
        {"three traps",
         {"Trap", "Trap", "Trap"},
         {{NoteType::Trap, -3.0f, 1.5f},
          {NoteType::Trap, -1.5f, 1.5f},
          {NoteType::Trap, 0.0f, 1.5f}}},
        {"coin beside a key",
         {"Key", "Coin"},
         {{NoteType::Normal, -0.75f}, {NoteType::Coin, 0.75f}}},
    };
    // The table follows one cursor that starts at -0.75 * (n + 1) for n slots and moves by 1.5. A
    // key moves it first and then lands on it: three keys start at -3 and land on -1.5, 0 and 1.5.
    // A trap lands first and then moves it, which gives -3, -1.5 and 0. An empty slot counts in n
    // but does not move the cursor, so Key, None, Key gives -1.5 and 0.
    for (const RowCase& row : cases) {
        SCOPED_TRACE(row.name);
        SetUpLevel(Chart({{2000.0f, row.keys}}));
        auto placed = Placed();
        ASSERT_EQ(placed.size(), row.expected.size());
        const float c = Curve(2000.0f);
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i]->GetComponent<Note>()->noteType, row.expected[i].type);
            EXPECT_NEAR(placed[i]->transform().position().x,
                        row.expected[i].curve * c + row.expected[i].x, 1e-4f);
            // A row at 2000 ms lies at z = 210 and one at 1000 ms at 140 (see the time order
            // test), which is 70 units for each second.
            EXPECT_NEAR(placed[i]->transform().position().z, 210.0f, 1e-3f);
            // An object is named after its row's time in milliseconds; the order test below tells
            // rows apart by this.
            EXPECT_EQ(placed[i]->name(), "2000");
        }
    }
}

// Beside a key, a trap is placed from the key's final x, curve included, and not from the cursor.
// A key at -0.75 puts the trap at 2.75, and a key at 1 puts it at -2.5; a key at exactly 0 sends
// it to the positive side. Several times are tried because the curve value decides which side the
// key is on.
TEST_F(PlacementTest, ATrapGoesToTheOtherSideOfItsRow) {
    for (float time : {500.0f, 1000.0f, 1500.0f, 2000.0f, 2500.0f, 3000.0f, 4000.0f, 5000.0f}) {
        SetUpLevel(Chart({{time, {"Key", "Trap"}}}));
        auto placed = Placed();
        ASSERT_EQ(placed.size(), 2u);
        float a = placed[0]->transform().localPosition().x;
        float trap = placed[1]->transform().localPosition().x;
        EXPECT_NEAR(trap, a > 0.0f ? a - 3.5f : a + 3.5f, 1e-4f) << time;
    }
}

TEST_F(PlacementTest, MovingNotesTurnWithinTheirRange) {
    SetUpLevel(Chart({{2000.0f, {"Move"}}}));
    auto* single = Placed()[0]->GetComponent<Note>();
    EXPECT_FLOAT_EQ(single->min, -4.0f);
    EXPECT_FLOAT_EQ(single->max, 4.0f);
    EXPECT_NEAR(single->offset, Curve(2000.0f), 1e-5f);

    // Within the window at the start (z 140), so that it slides before the level runs.
    SetUpLevel(Chart({{1000.0f, {"Move", "Key"}}}));
    auto* move = Placed()[0]->GetComponent<Note>();
    // n = 2, W = 3: the cursor goes from -2.25 to -0.75 for the moving note.
    EXPECT_FLOAT_EQ(move->min, -0.75f - 4.0f);
    EXPECT_FLOAT_EQ(move->max, -0.75f - 3.0f + 4.0f);
    EXPECT_NEAR(move->offset, Curve(1000.0f) - 0.75f, 1e-5f);

    // It slides to +x first at 2 units a second, turns past max and again below min.
    engine::Transform& t = move->transform();
    t.SetLocalPosition({0.0f, 0.0f, 0.0f});
    move->isBack = false;
    float highest = 0.0f, lowest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        highest = std::max(highest, t.localPosition().x);
        lowest = std::min(lowest, t.localPosition().x);
    }
    // The frame that passes a bound turns back at once, so the note ends that frame near it.
    const float frameStep = 2.0f * kStep;
    EXPECT_NEAR(highest, move->max, frameStep);
    EXPECT_NEAR(lowest, move->min, frameStep);
}

TEST_F(PlacementTest, RowsAreLaidOutInTimeOrder) {
    // The rows are given out of order on purpose: the list order must come from the times, as the
    // window sweeps go along the rows by distance.
    SetUpLevel(Chart({{3000.0f, {"Key"}}, {1000.0f, {"Key"}}, {2000.0f, {"Key"}}}));
    auto placed = Placed();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0]->name(), "1000");
    EXPECT_EQ(placed[1]->name(), "2000");
    EXPECT_EQ(placed[2]->name(), "3000");
    EXPECT_NEAR(placed[0]->transform().position().z, 140.0f, 1e-3f);
}

TEST_F(PlacementTest, GatesSetTheColourOfWhatFollows) {
    SetUpLevel(Chart({{1000.0f, {"Key"}},
                      {2000.0f, {"Change3"}},
                      {3000.0f, {"Key"}},
                      {4000.0f, {"Change"}},
                      {5000.0f, {"Key"}},
                      {6000.0f, {"Coin"}}}));
    auto placed = Placed();
    // Gates are objects in the same list as keys and coins, so they take up an index each.
    ASSERT_EQ(placed.size(), 6u);
    auto color = [&](int i) { return placed[i]->GetComponent<Note>()->color; };
    EXPECT_EQ(color(0), 0);
    // The digit in the chart counts from one and the colour from zero: Change3 gives colour 2. The
    // gate carries the new colour itself, and the keys after it take the same one.
    EXPECT_EQ(color(1), 2);
    EXPECT_NEAR(placed[1]->transform().localPosition().x, 0.0f, 1e-6f);  // gates sit at the centre
    EXPECT_EQ(color(2), 2);
    EXPECT_EQ(color(3), 0);  // a plain gate away from colour 2 goes to 0
    EXPECT_EQ(color(4), 0);
    EXPECT_EQ(color(5), 0);  // coins keep their template's colour
}

TEST_F(PlacementTest, APlainGateFromColourZeroPicksAnotherColour) {
    // The new colour is drawn at random, so one seed could land in the range by luck.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // Seed before SetUpLevel, because the colour is drawn while the chart is being placed.
        engine().random().Seed(seed);
        SetUpLevel(Chart({{1000.0f, {"Change"}}}));
        int color = Placed()[0]->GetComponent<Note>()->color;
        EXPECT_GE(color, 1);
        EXPECT_LE(color, 3);
    }
}

TEST_F(PlacementTest, ChartFaultsStayWithinTheColourTablesAndNeverCrash) {
    tempolane::NoteConfig chart = Chart({{1000.0f, {"Change7"}},
                                         {2000.0f, {"Change0"}},
                                         {3000.0f, {"ChangeX"}},
                                         {4000.0f, {"Key"}}});
    // A row without entries has no time to sort by or to place at. It must add no object, which
    // leaves the four counted below.
    chart.infoList.insert(chart.infoList.begin() + 1, std::vector<tempolane::NoteData>{});
    SetUpLevel(chart);
    auto placed = Placed();
    ASSERT_EQ(placed.size(), 4u);
    for (auto* object : placed) {
        int color = object->GetComponent<Note>()->color;
        EXPECT_GE(color, 0);
        EXPECT_LE(color, 3);
    }
    // Each digit outside 1-4 still changes the colour, as a plain gate does.
    EXPECT_NE(placed[0]->GetComponent<Note>()->color, 0);
    // The first gate left colour 0, so this one starts from another colour and goes back to 0, by
    // the same rule as a plain gate.
    EXPECT_EQ(placed[1]->GetComponent<Note>()->color, 0);
}

TEST_F(PlacementTest, TheWindowShowsTwoHundredAheadAndTenBehindAndDropsFiftyBehind) {
    // Rows at z = 210 (2000 ms).
    SetUpLevel(Chart({{2000.0f, {"Key"}}}));
    // Held from before the sweeps, so it can still be read once the list has dropped it. The last
    // case therefore also needs the sweep not to free the object on the spot.
    engine::GameObject* note = Placed()[0];
    struct Case {
        float carZ;
        bool active;
        bool listed;
    };
    // With the note at 210, it shows from 210 - 200 = 10 up to 210 + 10 = 220, both ends included,
    // and stays listed up to 210 + 50 = 260. The car positions must rise, because a dropped note
    // does not come back to the list.
    const Case cases[] = {{9.99f, false, true},   {10.0f, true, true},   {220.0f, true, true},
                          {220.01f, false, true}, {260.0f, false, true}, {260.01f, false, false}};
    for (const Case& c : cases) {
        notes().RefreshNotesActive({0.0f, 0.0f, c.carZ});
        EXPECT_EQ(note->activeSelf(), c.active) << c.carZ;
        EXPECT_EQ(notes().noteCount() == 1, c.listed) << c.carZ;
    }
}

// A long chart costs its first frame only what the window shows: rows beyond
// it are placed hidden, and notes of one colour share one material.
TEST_F(PlacementTest, RowsBeyondTheWindowArePlacedHiddenAndColoursShareAMaterial) {
    // Rows at z 140 and 175 (within 200 of the car's start), then 420.
    SetUpLevel(Chart({{1000.0f, {"Key", "Key"}},
                      {1500.0f, {"Change3"}},
                      {5000.0f, {"Key"}}}));
    auto placed = Placed();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_TRUE(placed[0]->activeInHierarchy());
    EXPECT_TRUE(placed[2]->activeInHierarchy());
    EXPECT_FALSE(placed[3]->activeInHierarchy());
    EXPECT_FALSE(placed[3]->parent()->activeSelf()) << "its row is hidden with it";
    auto material = [](engine::GameObject* object) {
        return object->GetComponent<engine::MeshRenderer>()->currentMaterial();
    };
    EXPECT_EQ(material(placed[0]), material(placed[1]));
    EXPECT_NE(material(placed[0]), material(placed[3])) << "another colour";
    EXPECT_EQ(material(placed[3])->mainTexture(), placed[3]->GetComponent<Note>()->textures()[2]);
    // The window takes over from there as the car drives.
    notes().RefreshNotesActive({0.0f, 0.0f, 300.0f});
    EXPECT_FALSE(placed[0]->activeSelf());
    EXPECT_TRUE(placed[3]->activeInHierarchy());
}

// A row stays shown only while the car is near it: also a row whose objects
// were all taken, which has no object left to hide it with.
TEST_F(PlacementTest, RowsTheCarHasPassedAreHiddenWhetherTakenOrNot) {
    std::vector<RowSpec> rows;
    for (int i = 0; i < 60; ++i) rows.push_back({500.0f + 100.0f * i, {"Key", "Coin"}});
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain sweeps" : "window");
        SetUpLevel(Chart(rows));
        notes().plainSweeps = plain;
        engine::GameObject* parent = notes().parent.get();
        int passedShown = 0;
        size_t mostShown = 0;
        for (float z = 0.0f; z < 600.0f; z += 7.0f) {
            // The car takes every object of every other row as it reaches it.
            for (engine::GameObject* row : parent->children())
                if (row->transform().position().z <= z &&
                    std::lround(row->transform().position().z / 7.0f) % 2 == 0)
                    for (engine::GameObject* object : row->children()) engine::Destroy(object);
            notes().RefreshNotesActive({0.0f, 0.0f, z});
            Frames(1);
            size_t shown = 0;
            for (engine::GameObject* row : parent->children()) {
                shown += row->activeSelf() ? 1 : 0;
                if (row->activeSelf() && row->transform().position().z < z - 10.0f) ++passedShown;
            }
            mostShown = std::max(mostShown, shown);
        }
        EXPECT_EQ(passedShown, 0) << "row-frames shown behind the car";
        EXPECT_LE(mostShown, 31u) << "no more than the 210 of road the window spans";
    }
}

// The window sweeps against walking every object, frame by frame, with some
// objects taken on the way and a batch of rows far behind at once.
TEST_F(PlacementTest, WindowSweepsMatchWalkingEveryObject) {
    // Rows 100 ms apart are 7 units apart, from z = 105 to z = 2198. Each third row has a trap, so
    // the objects of a row do not all share one x rule.
    std::vector<RowSpec> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({500.0f + 100.0f * i, i % 3 == 0 ? std::vector<std::string>{"Key", "Trap"}
                                                        : std::vector<std::string>{"Key", "Key"}});
    // Plays the same level once with either kind of sweep and returns one line of text for each
    // frame. Text outlives the level, so the first run can still be compared after the second has
    // replaced it.
    auto run = [&](bool plain) {
        // The same seed in both runs, so that any random choice made while placing comes out alike
        // and only the sweeps can differ.
        engine().random().Seed(7);
        SetUpLevel(Chart(rows));
        // Set after SetUpLevel, so it applies to the notes this run uses.
        notes().plainSweeps = plain;
        std::vector<std::string> trace;
        float z = 0.0f;
        for (int frame = 0; frame < 400; ++frame) {
            // The usual step is one row's spacing. The jump of 300 at frame 200 is far more than
            // the 50 units kept behind the car, so about 43 rows pass in one sweep. The last z is
            // 399 * 7 + 300 = 3093, well past the final row, so the end of the list is swept too.
            z += frame == 200 ? 300.0f : 7.0f;
            auto listed = notes().notes();
            if (frame % 17 == 0)
                for (auto* object : listed)
                    if (object && object->activeSelf()) {
                        // Takes the first object still showing, as a pickup would, so the sweeps
                        // have to cope with an empty slot inside the window.
                        engine::Destroy(object);
                        break;
                    }
            // Changes on each frame, so an active object that a sweep failed to update shows an
            // old _SwerveX in the trace.
            notes().targetHorizontal = std::sin(frame * 0.1f);
            notes().RefreshNotesActive({0.0f, 0.0f, z});
            Frames(1);
            std::string line;
            for (auto* object : notes().notes()) {
                if (!object) {
                    // Empty slots are recorded too: both sweeps must keep the same slots in the
                    // same order, not just show the same objects.
                    line += '-';
                    continue;
                }
                line += object->activeSelf() ? 'A' : 'i';
                if (object->activeSelf()) {
                    auto* renderer = object->GetComponent<engine::MeshRenderer>();
                    // Compared only for objects that show, and to the six decimals std::to_string
                    // writes.
                    line += std::to_string(renderer->material()->GetFloat("_SwerveX"));
                }
            }
            trace.push_back(line);
        }
        return trace;
    };
    auto window = run(false);
    auto plain = run(true);
    ASSERT_EQ(window.size(), plain.size());
    // Stops at the first frame that differs, since later ones would only repeat the same mismatch.
    for (size_t i = 0; i < window.size(); ++i) ASSERT_EQ(window[i], plain[i]) << "frame " << i;
}

}  // namespace
}  // namespace leveltest
