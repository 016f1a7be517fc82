/*
 * Plays keyframed clips on a small object tree and checks the values they write, the events they
 * fire and the problems they report. Clip text is parsed, added to the Animation on View and
 * started by name; stepping frames then moves the clip along. Two signal handlers write what fires
 * into one shared list, stamped with the frame number, so a test can check timing and order
 * together. Parsing and playing report different faults, so the warnings are checked after each
 * stage.
 */
#include "engine/ui/animation.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/ui/alpha_group.h"
#include "ui/ui_fixture.h"

using engine::AlphaGroup;
using engine::Animation;
using engine::AnimationClip;
using engine::Json;
using engine::Vec3;

namespace {

// Paths start below the object that holds the Animation, so "Node/Badge" is Badge inside Node
// inside View. No length is given, and the clip ends with its last key at 0.29 s. The alpha track
// is done at 0.2 s and must hold 1 until then. OnShow sits exactly on the end, where it must still
// fire, ahead of the end callback.
const char* kShow = R"({
  "name": "Show",
  "tracks": [
    { "path": "Node", "property": "localScale", "ease": "OutBack",
      "keys": [ { "time": 0, "value": [0.5, 0.5, 1] }, { "time": 0.29, "value": [1, 1, 1] } ] },
    { "path": "Node", "property": "alpha",
      "keys": [ { "time": 0, "value": 0 }, { "time": 0.2, "value": 1 } ] },
    { "path": "Node/Badge", "property": "active",
      "keys": [ { "time": 0, "value": false }, { "time": 0.1, "value": true } ] }
  ],
  "events": [ { "time": 0.14, "name": "Half" }, { "time": 0.29, "name": "OnShow" } ]
})";

class AnimationTest : public uitest::UiTest {
  protected:
    AnimationTest() {
        view = Box("View", nullptr, {0, 0}, {100, 100});
        node = Box("Node", view, {0, 0}, {100, 100});
        badge = Box("Badge", node, {0, 0}, {10, 10});
        group = node->AddComponent<AlphaGroup>();
        animation = view->AddComponent<Animation>();
        animation->onEvent.Connect([this](const std::string& e) { Note(e); });
        animation->onEnd.Connect([this](const std::string& c) { Note("end " + c); });
    }
    // Prefixes the frame count, giving entries such as "9:Half". Tests that look only for a name
    // therefore have to match the end of the entry.
    void Note(const std::string& what) {
        events.push_back(std::to_string(engine_.time().frameCount()) + ":" + what);
    }
    // A failed parse marks the test as failed but hands back an empty clip, so the caller never
    // dereferences an empty result.
    AnimationClip Parse(const char* text) {
        auto clip = AnimationClip::FromJson(Json::parse(text), "test");
        EXPECT_TRUE(clip);
        return clip ? *clip : AnimationClip{};
    }

    engine::GameObject* view;
    engine::GameObject* node;
    engine::GameObject* badge;
    AlphaGroup* group;
    Animation* animation;
    std::vector<std::string> events;
};

TEST_F(AnimationTest, AClipRunsToItsEndValuesAndFiresItsEventsOnce) {
    animation->AddClip(Parse(kShow));
    ASSERT_TRUE(animation->Play("Show"));
    EXPECT_FLOAT_EQ(node->transform().localScale().x, 0.5f) << "start values at once";
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(badge->activeSelf());

    // Alpha climbs from 0 to 1 over 0.2 s, so at 0.15 s it is 0.15 / 0.2 = 0.75. The scale gets
    // only a lower bound because OutBack does not move linearly.
    Frames(9);  // 0.15 s
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_NEAR(group->alpha(), 0.75f, 1e-4f) << "linear between keys";
    EXPECT_GT(node->transform().localScale().x, 0.5f);
    Frames(30);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(node->transform().localScale(), Vec3(1, 1, 1)) << "lands exactly on the last key";
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    // Frames run 1/60 s each: 0.14 s falls in frame 9 and the end, 0.29 s, in frame 18.
    EXPECT_EQ(events, (std::vector<std::string>{"9:Half", "18:OnShow", "18:end Show"}));

    // Stop halts without the end callback; Play starts again from the top.
    events.clear();
    // Three frames are 0.05 s, before the first event at 0.14 s, so the list must still be empty.
    // The 30 frames after Stop last 0.5 s, longer than the whole clip, so a clip that kept running
    // would show up as events. Stopping this early also matters for the scale: OutBack overshoots
    // its target later on, and the check for less than 1 would then not hold.
    animation->Play("Show");
    Frames(3);
    animation->Stop();
    Frames(30);
    EXPECT_TRUE(events.empty());
    EXPECT_LT(node->transform().localScale().x, 1.0f) << "left where it stopped";
}

TEST_F(AnimationTest, ALoopingClipFiresEachLoopAndAnEndHandlerMayChainAClip) {
    AnimationClip pulse = Parse(R"({ "name": "Pulse", "loop": true, "length": 0.5,
        "tracks": [ { "path": "Node", "property": "localScale",
                      "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 0.25, "value": [1.2, 1.2, 1] },
                                { "time": 0.5, "value": [1, 1, 1] } ] } ],
        "events": [ { "time": 0.25, "name": "Peak" } ] })");
    animation->AddClip(Parse(kShow));
    animation->AddClip(pulse);
    animation->onEnd.Connect([this](const std::string&) { animation->Play("Pulse"); });
    animation->Play("Show");
    // Show ends in frame 18 and its end handler starts Pulse. The next 61 frames are just over 1
    // s, which covers the peaks at 0.25 s and 0.75 s but not the third at 1.25 s.
    Frames(18 + 61);  // the show, then a second of pulses
    EXPECT_TRUE(animation->IsPlaying("Pulse"));
    int peaks = 0;
    for (const auto& e : events) peaks += e.ends_with("Peak") ? 1 : 0;
    EXPECT_EQ(peaks, 2);
}

TEST_F(AnimationTest, BadClipsAndMissingTargetsAreReportedAndSkipped) {
    engine::LogCapture log;
    AnimationClip clip = Parse(R"({ "name": "Broken",
        "tracks": [ { "property": "wobble", "keys": [ { "time": 0, "value": 1 } ] },
                    { "path": "Node", "property": "localScale", "keys": [ { "time": 0, "value": 3 } ] },
                    { "path": "Gone", "property": "alpha", "keys": [ { "time": 0, "value": 1 } ] },
                    { "path": "", "property": "alpha", "keys": [ { "time": 0, "value": 1 } ] } ] })");
    EXPECT_EQ(clip.tracks.size(), 2u) << "the unknown property and the wrong value are dropped";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"property\" should be one of"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "does not suit \"localScale\""));

    // The two remaining tracks are well formed and fail only once they are matched to real
    // objects. Clearing the log keeps the parse warnings out of the count below.
    log.Clear();
    animation->AddClip(clip);
    animation->Play("Broken");
    Frames(3);
    // Three frames ran with two bad tracks, so a warning per frame would give six. The empty path
    // means View itself, which has no AlphaGroup.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << "each missing target once";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "names 'Gone'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "needs an AlphaGroup on 'View'"));
    EXPECT_FALSE(animation->Play("Nope"));
    EXPECT_FALSE(AnimationClip::FromJson(Json::parse("[1]"), "test"));
}

}  // namespace
