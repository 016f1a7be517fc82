/*
 * Checks single tweens from creation to completion: where they land, on which frame, and what
 * loops, pauses, kills, destroyed targets and bad arguments do to them. Most tests use the
 * fixture's engine, whose fixed step of 1/60 s turns durations into whole frame counts, so that a
 * check one frame before the end and another on it pin the exact moment. A few drive a tween
 * manager of their own to choose the step themselves. Callbacks write to an event log or count
 * calls, which also shows what did not happen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

#include "engine/log/log.h"
#include "tween_fixture.h"

using namespace engine;
using enginetest::EventLog;
using enginetest::TweenTest;

namespace {

// Stands in for the UI widgets that build fade, colour and fill tweens on To.
struct Widget : ComponentOf<Widget> {
    float fill = 0.0f;
    Vec2 size{10.0f, 10.0f};
    Color color{0.2f, 0.4f, 0.6f, 1.0f};
};

// How such a widget would offer a fade: To on one channel of its colour.
Tween Fade(Widget* widget, float alpha, float duration) {
    // Both lambdas keep the raw widget pointer. Passing the widget as the target as well is what
    // ties the tween's life to it, so the pointer is not used after the widget is destroyed.
    return Tween::To(
        widget, [widget] { return widget->color.a; }, [widget](float a) { widget->color.a = a; },
        alpha, duration);
}

// Holds all that the tween kinds under test can change, so one comparison also catches a tween
// that touches something it should not. The defaulted comparison is exact for each float, with no
// tolerance.
struct State {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    float fill;
    Vec2 size;
    Color color;
    friend bool operator==(const State&, const State&) = default;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// State. Without it a failed comparison would print the raw bytes of both states.
void PrintTo(const State& s, std::ostream* out) {
    *out << "pos(" << s.position.x << "," << s.position.y << "," << s.position.z << ") rot("
         << s.rotation.w << "," << s.rotation.x << "," << s.rotation.y << "," << s.rotation.z
         << ") scale(" << s.scale.x << "," << s.scale.y << "," << s.scale.z << ") fill " << s.fill
         << " size(" << s.size.x << "," << s.size.y << ") alpha " << s.color.a;
}

// The object must carry a Widget, because the pointer is used without a check.
State Snapshot(GameObject* o) {
    const Transform& t = o->transform();
    const Widget* w = o->GetComponent<Widget>();
    return {t.localPosition(), t.localRotation(), t.localScale(), w->fill, w->size, w->color};
}

}  // namespace

TEST_F(TweenTest, EveryKindLandsExactlyOnItsEndAtItsDuration) {
    // Each row pairs a tween with a plain setter call that writes the same end. A new tween kind
    // is covered by adding a row.
    struct Case {
        const char* name;
        std::function<Tween(GameObject*)> make;
        std::function<void(GameObject*)> setEnd;  // the end, written directly
    };
    auto widget = [](GameObject* o) { return o->GetComponent<Widget>(); };
    const Case cases[] = {
        {"Move",
         [](GameObject* o) {
             return Tween::Move(o, {1, 2, 3}, 0.7f);
         },
         [](GameObject* o) {
             o->transform().SetPosition({1, 2, 3});
         }},
        {"LocalMove",
         [](GameObject* o) {
             return Tween::LocalMove(o, {4, -5, 6}, 0.7f);
         },
         [](GameObject* o) {
             o->transform().SetLocalPosition({4, -5, 6});
         }},
        {"LocalMoveX", [](GameObject* o) { return Tween::LocalMoveX(o, 7, 0.7f); },
         [](GameObject* o) {
             o->transform().SetLocalPosition({7, 1, 1});
         }},
        {"LocalMoveY", [](GameObject* o) { return Tween::LocalMoveY(o, 7, 0.7f); },
         [](GameObject* o) {
             o->transform().SetLocalPosition({1, 7, 1});
         }},
        {"LocalMoveZ", [](GameObject* o) { return Tween::LocalMoveZ(o, 7, 0.7f); },
         [](GameObject* o) {
             o->transform().SetLocalPosition({1, 1, 7});
         }},
        {"Scale",
         [](GameObject* o) {
             return Tween::Scale(o, Vec3{2, 3, 4}, 0.7f);
         },
         [](GameObject* o) {
             o->transform().SetLocalScale({2, 3, 4});
         }},
        {"Scale uniform", [](GameObject* o) { return Tween::Scale(o, 0.5f, 0.7f); },
         [](GameObject* o) { o->transform().SetLocalScale(Vec3(0.5f)); }},
        {"Rotate",
         [](GameObject* o) {
             return Tween::Rotate(o, {30, 60, 0}, 0.7f);
         },
         [](GameObject* o) {
             o->transform().SetEulerAngles({30, 60, 0});
         }},
        {"LocalRotate",
         [](GameObject* o) {
             return Tween::LocalRotate(o, {0, 270, 45}, 0.7f);
         },
         [](GameObject* o) {
             o->transform().SetLocalEulerAngles({0, 270, 45});
         }},
        {"LocalRotate Euler",
         [](GameObject* o) {
             // Two full turns end in the same orientation as no turn at all. Euler mode
             // interpolates the angles themselves, so the object is still turning one frame before
             // the end.
             return Tween::LocalRotate(o, {0, 720, 0}, 0.7f, RotateMode::Euler);
         },
         [](GameObject* o) {
             o->transform().SetLocalEulerAngles({0, 720, 0});
         }},
        {"To float",
         [=](GameObject* o) {
             Widget* w = widget(o);
             return Tween::To(
                 w, [w] { return w->fill; }, [w](float f) { w->fill = f; }, 0.8f, 0.7f);
         },
         [=](GameObject* o) { widget(o)->fill = 0.8f; }},
        {"To Vec2",
         [=](GameObject* o) {
             Widget* w = widget(o);
             return Tween::To(
                 w, [w] { return w->size; }, [w](const Vec2& s) { w->size = s; }, {64, 32}, 0.7f);
         },
         [=](GameObject* o) {
             widget(o)->size = {64, 32};
         }},
        {"To Color",
         [=](GameObject* o) {
             Widget* w = widget(o);
             return Tween::To(
                 w, [w] { return w->color; }, [w](const Color& c) { w->color = c; }, Color::Red(),
                 0.7f);
         },
         [=](GameObject* o) { widget(o)->color = Color::Red(); }},
    };

    // A turned, shifted parent, so that world and local values differ.
    GameObject* parent = Make("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    // Subject and twin get the same parent and the same start, so once the twin's end is written
    // directly, any difference comes from the tween. The start of 1 on each axis shows whether a
    // single-axis tween leaves the other two alone.
    auto makeSubject = [&](const char* name) {
        GameObject* o = Make(name, parent);
        o->transform().SetLocalPosition({1, 1, 1});
        o->transform().SetLocalEulerAngles({0, 10, 0});
        o->AddComponent<Widget>();
        return o;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* subject = makeSubject("Subject");
        GameObject* expected = makeSubject("Expected");
        c.setEnd(expected);
        int completions = 0;
        Tween tween = c.make(subject).OnComplete([&] { ++completions; });

        Frames(41);  // 0.7 s is 42 frames
        // With the default ease, frame 41 of 42 leaves (1/42)^2 of the way to go, about 0.0006.
        // That is small, but exact comparison still sees it.
        EXPECT_NE(Snapshot(subject), Snapshot(expected));
        EXPECT_TRUE(tween.IsActive());
        Frames(1);
        EXPECT_EQ(Snapshot(subject), Snapshot(expected));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.IsActive());
        // A finished tween must neither write again nor complete a second time.
        Frames(10);
        EXPECT_EQ(Snapshot(subject), Snapshot(expected));
        EXPECT_EQ(completions, 1);
    }
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, EndsOnTheFrameThatReachesItsDurationWhateverTheStep) {
    // Summed float steps land a hair before or after the duration (3 x 0.1f < 0.3f).
    const float steps[] = {1.0f / 60.0f, 0.1f, 1.0f / 30.0f, 0.05f};
    const float durations[] = {0.3f, 0.7f, 1.1f};
    GameObject* o = Make("Mover");
    for (float step : steps) {
        for (float duration : durations) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", duration " << duration);
            // A manager outside the engine is advanced by hand, which allows steps other than the
            // fixture's fixed one.
            TweenManager own;
            o->transform().SetLocalPosition({0, 0, 0});
            int completions = 0;
            LocalMoveXOn(own, o, 0.3f, duration).OnComplete([&] { ++completions; });
            // Each pairing divides into a whole number of frames, such as 0.7 / 0.05 = 14.
            // Rounding is needed because the float quotient can fall just below the whole number,
            // and a plain cast would then lose a frame.
            int frames = static_cast<int>(std::lround(duration / step));
            for (int i = 1; i < frames; ++i) own.Update(step);
            EXPECT_EQ(completions, 0);
            EXPECT_NE(o->transform().localPosition().x, 0.3f);
            // The previous updates stopped one short, so this is the update that must complete the
            // tween, even if the summed time is a hair below the duration.
            own.Update(step);
            EXPECT_EQ(completions, 1);
            EXPECT_EQ(o->transform().localPosition().x, 0.3f);
        }
    }
}

TEST_F(TweenTest, EasesWithOutQuadUnlessToldOtherwise) {
    struct Case {
        std::optional<Ease> ease;
        float halfway;  // x after half the time, going 0 -> 100
    };
    // Halfway through a move from 0 to 100 the expected x is the curve's value at 0.5 times 100.
    // OutBack is past its target at that point, so the value must not be clamped to the end.
    const Case cases[] = {{std::nullopt, 75.0f},
                          {Ease::Linear, 50.0f},
                          {Ease::InQuad, 25.0f},
                          {Ease::OutBack, 108.76975f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease ? EaseName(*c.ease) : "default");
        GameObject* o = Make("Mover");
        Tween tween = Tween::LocalMoveX(o, 100.0f, 1.0f);
        // The row without an ease leaves the tween untouched and so tests the default.
        if (c.ease) tween.SetEase(*c.ease);
        Frames(30);
        EXPECT_NEAR(o->transform().localPosition().x, c.halfway, 1e-3f);
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    GameObject* o = Make("Mover");
    EventLog log(engine_);
    Tween tween = Tween::LocalMoveX(o, 10.0f, 0.5f).SetDelay(0.5f).OnStart(log.Note("start"));
    tween.OnComplete(log.Note("complete"));

    // The delay and the move take 30 frames each. The checks fall at frame 20 inside the delay, at
    // 30 as it ends, at 45 halfway through the move and at 60 on the end.
    Frames(20);
    EXPECT_EQ(o->transform().localPosition().x, 0.0f) << "nothing moves during the delay";
    o->transform().SetLocalPosition({4, 0, 0});  // other code moves it before the tween starts
    Frames(10);
    EXPECT_NEAR(o->transform().localPosition().x, 4.0f, 1e-5f)
        << "starts from where the object is now";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"30:start"}));
    Frames(15);
    // Half the duration has passed, and OutQuad gives 0.75 there: 4 + 6 * 0.75 = 8.5.
    EXPECT_NEAR(o->transform().localPosition().x, 4.0f + 6.0f * 0.75f, 1e-4f);
    Frames(15);
    EXPECT_EQ(o->transform().localPosition().x, 10.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"30:start", "60:complete"}));
}

TEST_F(TweenTest, RestartJumpsBackAndYoyoReverses) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<std::pair<int, float>> samples;  // frame, x (0 -> 10 over 30 frames)
        int lastFrame;
        float end;
    };
    // On the boundary at frame 30, Restart already shows the start of the next loop, 0, while Yoyo
    // shows the turning point, 10. Frame 36 is six frames into loop two: 2 going up again or 8
    // coming back. The last Restart loop has no successor, so it stays at 10, and an even number
    // of Yoyo loops ends back at 0.
    const Case cases[] = {
        {LoopType::Restart, 3, {{15, 5}, {29, 9.6667f}, {30, 0}, {36, 2}, {75, 5}}, 90, 10},
        {LoopType::Yoyo, 2, {{15, 5}, {30, 10}, {36, 8}, {45, 5}, {59, 0.3333f}}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "Restart" : "Yoyo");
        GameObject* o = Make("Mover");
        int completions = 0;
        Tween tween = Tween::LocalMoveX(o, 10.0f, 0.5f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnComplete([&] { ++completions; });
        int at = 0;
        for (auto [sampleFrame, x] : c.samples) {
            // Samples hold absolute frames, so each row must list them in rising order; only the
            // difference to the last one is stepped.
            Frames(sampleFrame - at);
            at = sampleFrame;
            EXPECT_NEAR(o->transform().localPosition().x, x, 1e-3f) << "frame " << sampleFrame;
        }
        EXPECT_EQ(completions, 0);
        Frames(c.lastFrame - at);
        EXPECT_EQ(o->transform().localPosition().x, c.end);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilKilledWithComplete) {
    GameObject* o = Make("Mover");
    int completions = 0;
    Tween tween = Tween::LocalMoveX(o, 10.0f, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++completions; });
    Frames(600 + 45);  // 21.5 loops: going back, halfway
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_NEAR(o->transform().localPosition().x, 5.0f, 1e-3f);

    tween.Kill(true);  // ends the loop it is in: this one runs backwards, to the start
    EXPECT_EQ(o->transform().localPosition().x, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, RotationsTakeTheShorterArcUnlessEulerIsAsked) {
    struct Case {
        const char* name;
        Vec3 end;
        RotateMode mode;
        float halfwayYaw;
    };
    // Going to 270 degrees the short way is a turn of -90, and half of that is -45, or 315. A
    // target of 360 equals the start for the shorter arc, but in Euler mode it passes through 180.
    const Case cases[] = {
        {"shorter arc", {0, 270, 0}, RotateMode::Shortest, 315},
        {"a full turn is no turn", {0, 360, 0}, RotateMode::Shortest, 0},
        {"euler full turn", {0, 360, 0}, RotateMode::Euler, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make("Turner");
        Tween::LocalRotate(o, c.end, 1.0f, c.mode).SetEase(Ease::Linear);
        Frames(30);
        Quat expected = FromEuler({0, c.halfwayYaw, 0});
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1. Taking the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(o->transform().localRotation(), expected)), 1.0f, 1e-5f);
    }
}

TEST_F(TweenTest, KillTweensStopsEveryTweenOfItsTargetOnly) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    EventLog log(engine_);
    Tween::LocalMove(a, {10, 0, 0}, 1.0f).OnComplete(log.Note("a move"));
    Tween::Scale(a, 3.0f, 1.0f).OnComplete(log.Note("a scale"));
    Tween bMove = Tween::LocalMove(b, {10, 0, 0}, 1.0f).OnComplete(log.Note("b move"));
    Frames(15);
    EXPECT_TRUE(tweens().IsTweening(a));

    // The return value counts the tweens stopped, here the move and the scale. Without the
    // complete flag the object stays where it was and the completion callbacks stay silent.
    EXPECT_EQ(tweens().KillTweens(a), 2u);
    EXPECT_FALSE(tweens().IsTweening(a));
    Vec3 frozen = a->transform().localPosition();
    Vec3 frozenScale = a->transform().localScale();
    Frames(15);
    EXPECT_EQ(a->transform().localPosition(), frozen);
    EXPECT_EQ(a->transform().localScale(), frozenScale);
    EXPECT_GT(b->transform().localPosition().x, frozen.x);

    // Completing runs the callback inside this call. No frame is stepped in between, which is why
    // the log line carries frame 30.
    EXPECT_EQ(tweens().KillTweens(b, true), 1u);
    EXPECT_EQ(b->transform().localPosition(), Vec3(10, 0, 0)) << "complete jumps to the end";
    EXPECT_FALSE(bMove.IsActive());
    EXPECT_EQ(tweens().KillTweens(b, true), 0u);
    // Long enough for the killed tweens to have ended by themselves, had any been left alive.
    Frames(60);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"30:b move"}));
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenWithoutAWord) {
    GameObject* o = Make("Doomed");
    Widget* w = o->AddComponent<Widget>();
    GameObject* keeper = Make("Keeper");
    Widget* kept = keeper->AddComponent<Widget>();
    EventLog log(engine_);
    Tween move = Tween::LocalMove(o, {10, 0, 0}, 1.0f).OnComplete(log.Note("move done"));
    Tween fade = Fade(w, 0.0f, 1.0f).OnUpdate(log.Note("fade")).OnComplete(log.Note("fade done"));
    Tween keeperMove = Tween::LocalMove(keeper, {10, 0, 0}, 1.0f);
    Tween keptFade = Fade(kept, 0.0f, 1.0f).OnUpdate(log.Note("kept fade"));
    LogCapture capture;

    Frames(10);
    Destroy(kept);  // just the component: the object's own tween goes on
    Destroy(o);
    Frames(1);  // the destroys happen at the end of this frame
    // The doomed tweens still updated in the frame just stepped, so their lines are dropped.
    // Anything logged from here on would come from a tween whose target is gone.
    log.lines.clear();
    Frames(60);

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(keptFade.IsActive());
    EXPECT_EQ(keeper->transform().localPosition(), Vec3(10, 0, 0));
    move.SetDelay(1.0f).OnComplete([] {}).Kill(true);  // calls on a dead handle are no-ops
    EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0u);
}

TEST_F(TweenTest, ACallbackThatNamesAnOwnerIsSkippedOnceTheOwnerIsGone) {
    GameObject* mover = Make("Mover");
    Widget* screen = Make("Screen")->AddComponent<Widget>();
    EventLog log(engine_);
    Tween move = Tween::LocalMove(mover, {1, 0, 0}, 0.5f)
                     .OnUpdate(log.Note("update"), screen)
                     .OnComplete(log.Note("done"), screen);
    Frames(1);
    EXPECT_EQ(log.lines.size(), 1u);
    // The destroy takes effect at the end of the next frame, so the update callback still runs in
    // that frame and brings the log to two lines. The completion at frame 30 then finds its owner
    // gone and is skipped.
    Destroy(screen);
    Frames(60);
    EXPECT_EQ(log.lines.size(), 2u) << "only the frame the owner was still alive";
    EXPECT_EQ(mover->transform().localPosition(), Vec3(1, 0, 0)) << "the tween itself goes on";
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensMidUpdate) {
    GameObject* o = Make("Mover");
    EventLog log(engine_);
    int earlierUpdates = 0, laterUpdates = 0;
    Tween earlier = Tween::LocalMoveY(o, 1.0f, 1.0f).OnUpdate([&] { ++earlierUpdates; });
    // Declared ahead of the callback that captures it by reference and assigned further down,
    // before the first frame. Its tween is created after the killer and so takes its turn later in
    // each update.
    Tween later;
    Tween started;
    Tween killer = Tween::LocalMoveX(o, 1.0f, 1.0f);
    // The killer's handle is captured by copy and the rest by reference, so that the callback sees
    // the values assigned to the other handles later.
    killer.OnUpdate([&, killer] {
        if (frame() == 10) {
            later.Kill();
            earlier.Kill();
            // A tween started during an update gets its first turn in the next one, hence
            // "started" in frame 11.
            started = Tween::LocalMoveZ(o, 1.0f, 0.1f).OnStart(log.Note("started"));
        }
        if (frame() == 20) killer.Kill();  // itself
    });
    killer.OnComplete(log.Note("killer done"));
    later = Tween::Scale(o, 2.0f, 1.0f).OnUpdate([&] { ++laterUpdates; });
    Tween selfComplete = Tween::LocalMove(Make("Other"), {5, 5, 5}, 1.0f);
    // The tween completes itself from its own update callback in the first frame, so it must jump
    // to its end and report completion once, without a further update.
    selfComplete.OnUpdate([selfComplete] { selfComplete.Kill(true); })
        .OnComplete(log.Note("self complete"));

    Frames(30);
    EXPECT_EQ(earlierUpdates, 10) << "it had moved this frame before it was killed";
    EXPECT_EQ(laterUpdates, 9) << "killed before its turn in frame 10";
    EXPECT_FALSE(killer.IsActive());
    // There is no "killer done" line because a plain kill does not complete.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1:self complete", "11:started"}));
    EXPECT_EQ(engine_.scene().Find("Other")->transform().localPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, PauseHoldsATweenAndPlayResumesIt) {
    GameObject* o = Make("Mover");
    Tween tween = Tween::LocalMoveX(o, 10.0f, 0.5f).SetEase(Ease::Linear);
    Frames(10);
    tween.Pause();
    float held = o->transform().localPosition().x;
    Frames(20);
    EXPECT_EQ(o->transform().localPosition().x, held);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    tween.Play();
    // Ten of the 30 frames ran before the pause. After 19 more the tween must still be playing,
    // and the next one ends it: the paused frames count for nothing.
    Frames(19);
    EXPECT_TRUE(tween.IsPlaying());
    Frames(1);
    EXPECT_EQ(o->transform().localPosition().x, 10.0f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    GameObject* o = Make("Mover");
    Tween game = Tween::LocalMoveX(o, 10.0f, 0.5f);
    Tween ui = Tween::LocalMoveY(o, 10.0f, 0.5f).SetUnscaled();
    engine_.time().SetTimeScale(0.0f);
    Frames(30);
    // One tween ran its 30 frames on unscaled time and reached y = 10, while the other got no time
    // at all and left x at 0.
    EXPECT_EQ(o->transform().localPosition(), Vec3(0, 10, 0));
    EXPECT_FALSE(ui.IsActive());
    EXPECT_TRUE(game.IsActive());

    // A manager of its own takes the unscaled time it is given, or the scaled one.
    TweenManager own;
    GameObject* p = Make("Other");
    LocalMoveXOn(own, p, 10.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    // The first argument is the scaled time and the second the unscaled. The tween follows the
    // second, so a quarter of its second passes and x is 2.5.
    own.Update(0.0f, 0.25f);
    EXPECT_NEAR(p->transform().localPosition().x, 2.5f, 1e-5f);
    // With a single argument the same time serves both clocks, so the unscaled tween moves on by
    // another quarter.
    own.Update(0.25f);
    EXPECT_NEAR(p->transform().localPosition().x, 5.0f, 1e-5f);
}

TEST_F(TweenTest, FadeIsBuiltOnToAndStopsWithItsWidget) {
    GameObject* o = Make("Image");
    Widget* w = o->AddComponent<Widget>();
    Tween fade = Fade(w, 0.0f, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(w->color.a, 0.5f, 1e-5f);
    EXPECT_EQ(w->color.r, 0.2f) << "only alpha is driven";
    Frames(15);
    EXPECT_EQ(w->color, (Color{0.2f, 0.4f, 0.6f, 0.0f}));

    // Starts a second fade and destroys the widget a third of the way through. The 30 frames after
    // that cover the 20 the fade still had to run.
    Fade(w, 1.0f, 0.5f);
    Frames(10);
    Destroy(w);
    Frames(30);  // the setter holds the widget raw; it must not be called once it is gone
    EXPECT_EQ(tweens().count(), 0u);
    // Destroying the component leaves its object in the scene.
    EXPECT_EQ(engine_.scene().Find("Image"), o);
    EXPECT_EQ(o->GetComponent<Widget>(), nullptr);
}

TEST_F(TweenTest, BadSetUpIsLoggedAndSafe) {
    LogCapture capture;
    GameObject* o = Make("Mover");

    Tween none = Tween::LocalMove(nullptr, {1, 1, 1}, 1.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Tween::LocalMove: no target"));
    // Each call on an empty handle must return a handle that can be chained on, so set-up code
    // need not test whether creation succeeded.
    none.SetEase(Ease::Linear).SetLoops(2).OnComplete([] {}).Pause().Play().Kill();
    EXPECT_FALSE(Tween{}.IsPlaying());

    int completions = 0;
    Tween negative = Tween::LocalMoveX(o, 3.0f, -1.0f).OnComplete([&] { ++completions; });
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "duration must be"));
    negative.SetLoops(-5);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetLoops needs a count"));
    negative.SetDelay(std::nanf(""));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetDelay needs"));
    // One frame is enough because the negative duration counts as zero and the refused loop count
    // and delay leave the tween at a single pass with no wait.
    Frames(1);
    EXPECT_EQ(o->transform().localPosition().x, 3.0f) << "a zero-length tween ends at once";
    EXPECT_EQ(completions, 1);

    Tween late = Tween::LocalMoveY(o, 3.0f, 1.0f);
    Frames(1);
    // Drops the earlier warnings, so the check below can only be met by the late call.
    capture.Clear();
    late.SetDelay(1.0f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetDelay after the tween started"));
}

TEST(TweenHandle, OutlivesItsEngineAndNeedsOne) {
    Tween handle;
    {
        EngineConfig config;
        config.fixedStep = 1.0f / 60.0f;
        // The fixture's engine lives until its test is over, so this test builds one of its own
        // and lets the end of the block destroy it while the handle stays in scope.
        Engine engine(std::move(config));
        handle = Tween::LocalMove(engine.scene().CreateObject("Mover"), {1, 0, 0}, 1.0f);
        engine.Step();
        EXPECT_TRUE(handle.IsActive());
    }
    EXPECT_FALSE(handle.IsActive());
    handle.SetEase(Ease::Linear).Kill(true);

    LogCapture capture;
    // A scene created without an engine has no tween manager to run the tween. Creation logs an
    // error and returns an inactive handle.
    Scene bare;
    EXPECT_FALSE(Tween::LocalMoveX(bare.CreateObject("Loose"), 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "the target's scene has no tween manager"));
}
