// What the level's components read from their templates: counts are capped,
// so a damaged template cannot make the level build without bound, and a
// note's type is read as a name or a number. A placed copy of a note shares
// its template's lists, and a copy of a whole tree points at its own effects.

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"
#include "game/level/note.h"
#include "game/level/road_manager.h"

namespace {

TEST(LevelTemplateFields, HugeRoadCountIsCappedWithAWarning) {
    for (const char* props : {R"({"roadCount": 2147483647})", R"({"roadCount": 3e38})"}) {
        engine::Scene scene;
        auto object = scene.CreateDetached("Road");
        auto* road = object->AddComponent<tempolane::RoadManager>();
        const engine::Json json = engine::Json::parse(props);
        engine::LogCapture log;
        road->Load(engine::TemplateProps(json, *object, nullptr, "Road RoadManager"));
        EXPECT_LE(road->roadCount, tempolane::RoadManager::kMaxRoadCount) << props;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"roadCount\"")) << props;
    }
}

TEST(LevelTemplateFields, ANotesTypeIsANameOrItsNumberAndAnythingElseIsANormalNoteWithAWarning) {
    using tempolane::NoteType;
    struct Case {
        const char* props;
        NoteType expected;
        bool warns;
    };
    const Case cases[] = {
        {R"({})", NoteType::Normal, false},
        {R"({"noteType": "Trap"})", NoteType::Trap, false},
        {R"({"noteType": "Move"})", NoteType::Move, false},
        {R"({"noteType": 3})", NoteType::Coin, false},
        {R"({"noteType": 2})", NoteType::ChangeColor, false},
        {R"({"noteType": "Boulder"})", NoteType::Normal, true},
        {R"({"noteType": 5})", NoteType::Normal, true},
        {R"({"noteType": -1})", NoteType::Normal, true},
        {R"({"noteType": 1.5})", NoteType::Normal, true},
        {R"({"noteType": true})", NoteType::Normal, true},
    };
    for (const Case& c : cases) {
        engine::Scene scene;
        auto object = scene.CreateDetached("Note");
        auto* note = object->AddComponent<tempolane::Note>();
        note->noteType = NoteType::Move;  // the load sets it whatever was there
        const engine::Json json = engine::Json::parse(c.props);
        engine::LogCapture log;
        note->Load(engine::TemplateProps(json, *object, nullptr, "Note Note"));
        EXPECT_EQ(note->noteType, c.expected) << c.props;
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "noteType"), c.warns) << c.props;
    }
}

TEST(LevelTemplateFields, APlacedNoteSharesItsTemplatesListsAndACopiedTreeGetsItsOwn) {
    engine::Scene scene;
    auto tree = scene.CreateDetached("Holder");
    engine::GameObject* effect = scene.Adopt(scene.CreateDetached("Hit0"), tree.get());
    engine::GameObject* original = scene.Adopt(scene.CreateDetached("Note"), tree.get());
    auto* note = original->AddComponent<tempolane::Note>();
    const engine::Json json = engine::Json::parse(R"({"noteEffects": ["Hit0"]})");
    note->Load(engine::TemplateProps(json, *tree, nullptr, "Holder/Note Note"));
    engine::GameObject* holder = scene.Adopt(std::move(tree));
    ASSERT_EQ(note->noteEffects().size(), 1u);
    ASSERT_EQ(note->noteEffects()[0].get(), effect);

    // A note placed from the template: its effect lies outside what was copied.
    auto* placed = scene.Instantiate(*original, holder)->GetComponent<tempolane::Note>();
    EXPECT_EQ(&placed->noteEffects(), &note->noteEffects()) << "the lists are shared, not copied";

    // The template copied with its effects: the copy plays its own, the original keeps its.
    engine::GameObject* copy = scene.Instantiate(*holder);
    auto* copied = copy->Find("Note")->GetComponent<tempolane::Note>();
    EXPECT_EQ(copied->noteEffects()[0].get(), copy->Find("Hit0"));
    EXPECT_EQ(note->noteEffects()[0].get(), effect);
    EXPECT_EQ(placed->noteEffects()[0].get(), effect);
}

}  // namespace
