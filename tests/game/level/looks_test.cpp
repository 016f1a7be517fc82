// What the level shows beyond its rules: notes and lane lines flare on the
// song's beat, and a car keeps its own paint through the hit flashes.

#include <cmath>

#include "engine/render/frame_extraction.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "game/level/beat_pulse.h"
#include "level_fixture.h"

namespace {

using leveltest::Chart;
using leveltest::kStep;
using tempolane::command::Send;
namespace cmd = tempolane::command;

TEST(BeatPulse, FlaresOnEachBeatAndFadesBeforeTheNext) {
    using tempolane::BeatPulse;
    struct Case {
        float song, bpm, first, expected;
        const char* what;
    };
    // At 120 bpm a beat lasts 0.5 s, and the fade runs per beat, not per second: song time 0.75 is
    // 0.25 s past the first beat, or half a beat, so the flare is exp(-kDecay * 0.5). At 2.0
    // exactly three beats have passed and it is back at 1. The last three rows must give a plain
    // 0, even for a zero tempo or a NaN time.
    const Case cases[] = {
        {0.5f, 120, 0.5f, 1.0f, "on the first beat"},
        {2.0f, 120, 0.5f, 1.0f, "on a later beat"},
        {0.75f, 120, 0.5f, std::exp(-BeatPulse::kDecay * 0.5f), "half a beat on"},
        {0.99f, 120, 0.5f, std::exp(-BeatPulse::kDecay * 0.98f), "just before the next"},
        {0.4f, 120, 0.5f, 0.0f, "before the first beat"},
        {3.0f, 0, 0.5f, 0.0f, "no tempo in the song list"},
        {NAN, 120, 0.5f, 0.0f, "no song time"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BeatPulse::PulseAt(c.song, c.bpm, c.first), c.expected, 1e-4f) << c.what;
}

class LooksTest : public leveltest::LevelTest {
  protected:
    // The index must lie within the list; an entry that is null gives null here, which the caller
    // asserts on.
    engine::MeshRenderer* NoteRenderer(size_t i) {
        engine::GameObject* note = notes().notes()[i];
        return note ? note->GetComponentInChildren<engine::MeshRenderer>() : nullptr;
    }
    engine::MeshRenderer* LaneLineRenderer() {
        engine::GameObject* line = level().roadMgr->roads[2].get()->Find("LineLeft");
        return line ? line->GetComponent<engine::MeshRenderer>() : nullptr;
    }
    // The flare as the render device receives it with the frame.
    float FramePulse() {
        // Extraction needs only the scene, the settings and a frame size, so the pulse is read
        // without drawing anything.
        engine::RenderFrame frame;
        engine::ExtractFrame(engine().scene(), engine().renderSettings(), {540, 960}, frame);
        return frame.look.pulse;
    }
};

TEST_F(LooksTest, NotesAndLaneLinesPulseOnTheSongsBeat) {
    SetUpLevel(Chart({{2500.0f, {"Key"}}}));
    StartRunning();
    const tempolane::MusicData& song = *tempolane::MusicManager::Instance().GetMusicData(1);
    ASSERT_GT(song.bpm, 0.0f) << "the song list gives each song's tempo";
    const float beat = 60.0f / song.bpm;
    // Song time = level clock - 1 s; stop just after the first downbeat.
    while (level().startTime - 1.0f < song.firstBeat / 1000.0f) Frames(1);
    EXPECT_GT(FramePulse(), 0.9f);
    // Moves on 0.6 of a beat, in whole frames. For a fade of exp(-kDecay * 0.6) to drop below 0.1,
    // kDecay must be above about 3.8, so a slower fade breaks this check.
    Frames(static_cast<int>(beat * 0.6f / kStep));
    EXPECT_LT(FramePulse(), 0.1f);
    // What glows by the pulse: notes and lane lines.
    for (engine::MeshRenderer* r : {NoteRenderer(0), LaneLineRenderer()}) {
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->currentMaterial()->HasColor(tempolane::BeatPulse::kColorParameter));
    }
}

TEST_F(LooksTest, ACarKeepsItsPaintThroughHitAndDamageFlashes) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    StartRunning();
    engine::GameObject* body = player().CurrentCar()->child(0)->child(0);
    // The renderer is kept but its material is fetched anew for each check, because a flash may
    // swap the material.
    auto* renderer = body->GetComponent<engine::MeshRenderer>();
    const engine::Color paint = renderer->currentMaterial()->color();
    Send(tempolane::Command::Hit);
    Frames(3);
    EXPECT_EQ(renderer->currentMaterial()->color(), paint) << "during the flash";
    Send(tempolane::Command::Damage);
    Frames(static_cast<int>(0.2f / kStep));
    // The paint also matches during a flash, so only the shader name shows that the car's own
    // material is back.
    EXPECT_EQ(renderer->currentMaterial()->shader(), "Car") << "the flash is over";
    EXPECT_EQ(renderer->currentMaterial()->color(), paint) << "after it";
}

TEST_F(LooksTest, TheSkylinesLitEdgesTakeTheLevelColour) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    auto glowColours = [this] {
        std::vector<engine::Color> colours;
        for (const auto& building : level().roadMgr->buildingNodes)
            if (engine::GameObject* glow = building->Find("Glow"))
                colours.push_back(
                    glow->GetComponent<engine::MeshRenderer>()->currentMaterial()->color());
        return colours;
    };
    // Going to 2 and then back to 0 makes at least one command a real change, whatever colour the
    // level starts with. No frame runs before the colours are read, so Send itself must have
    // repainted the edges.
    for (int colour : {2, 0}) {
        Send(tempolane::Command::ChangeColor, colour);
        const engine::Color expected = *engine::Color::FromHex(global().fogColors[colour]);
        std::vector<engine::Color> colours = glowColours();
        ASSERT_EQ(colours.size(), level().roadMgr->buildingNodes.size())
            << "every building has lit edges";
        for (const engine::Color& c : colours) EXPECT_EQ(c, expected) << colour;
    }
}

}  // namespace
