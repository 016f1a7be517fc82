/*
 * Checks sequences, which lay tweens, pauses, callbacks and other sequences out on one timeline.
 * Each test builds a sequence, steps the fixture's engine by whole frames and compares a log of
 * "frame:event" lines, so both the order of events and their exact frame are pinned. At 1/60 s a
 * frame, a time in seconds times 60 gives the frame expected in the log. Object positions and the
 * manager's tween count then show what was really driven and what was left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "tween_fixture.h"

using namespace engine;
using enginetest::EventLog;

namespace {

class TweenSequence : public enginetest::TweenTest {
  protected:
    // A tween that notes its start and end in the log.
    Tween Noted(Tween tween, const std::string& name) {
        return tween.OnStart(log_.Note(name + " start")).OnComplete(log_.Note(name + " end"));
    }
    using Lines = std::vector<std::string>;
    // Binds to the engine of the base fixture, which is built before the members of this class and
    // outlives them.
    EventLog log_{engine_};
    // The usual target of the sequences, while the tweens inside move the other two objects.
    // Keeping them apart lets a test kill or destroy a moved object without ending the sequence.
    GameObject* host_ = Make("Host");
    GameObject* a_ = Make("A");
    GameObject* b_ = Make("B");
};

}  // namespace

TEST_F(TweenSequence, PlacesAppendJoinInsertIntervalAndCallbacksOnOneTimeline) {
    Sequence inner = Sequence::Create(host_)
                         .Append(Tween::LocalMoveX(b_, -1.0f, 0.25f))
                         .AppendCallback(log_.Note("inner callback"));
    Sequence seq = Sequence::Create(host_);
    // Append and AppendInterval push the end of the timeline, while Join reuses the start of the
    // last appended item. Insert takes an absolute time, and here it fits inside the existing
    // length, so the end stays put. A child's own delay counts towards its length: "c" takes 0.25
    // + 0.5 s and ends at 1.5, and the inner sequence brings the total to 1.75.
    seq.Append(Noted(Tween::LocalMoveX(a_, 1.0f, 0.5f), "a"))              // 0 .. 0.5
        .Join(Noted(Tween::LocalMoveY(a_, 1.0f, 0.25f), "b"))              // 0 .. 0.25
        .AppendInterval(0.25f)                                             // 0.5 .. 0.75
        .AppendCallback(log_.Note("interval over"))                        // 0.75
        .Append(Noted(Tween::Scale(b_, 2.0f, 0.5f).SetDelay(0.25f), "c"))  // 0.75, runs 1 .. 1.5
        .Insert(0.25f, Noted(Tween::LocalMoveZ(b_, 1.0f, 0.25f), "d"))     // 0.25 .. 0.5
        .InsertCallback(0.5f, log_.Note("half"))                           // 0.5
        .Append(inner)                                                     // 1.5 .. 1.75
        .OnStart(log_.Note("seq start"))
        .OnComplete(log_.Note("seq end"));
    EXPECT_FLOAT_EQ(seq.duration(), 1.75f);

    Frames(2);
    EXPECT_EQ(tweens().count(), 1u) << "the sequence drives its tweens; the manager only it";
    // Runs to frame 122, well past the end at frame 105, so a late or repeated event would show up
    // as an extra line. Events that share a frame keep their timeline order, and the inner
    // callback comes before the outer completion.
    Frames(120);
    // One frame is 1/60 s: 0.25 s is frame 15.
    EXPECT_EQ(log_.lines, (Lines{"1:seq start", "1:a start", "1:b start", "15:b end", "15:d start",
                                 "30:a end", "30:d end", "30:half", "45:interval over",
                                 "60:c start", "90:c end", "105:inner callback", "105:seq end"}));
    // The x and y tweens ran on the same object at once, so each may write its own axis only.
    EXPECT_EQ(a_->transform().localPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(b_->transform().localPosition(), Vec3(-1, 0, 1));
    EXPECT_EQ(b_->transform().localScale(), Vec3(2));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenSequence, LoopsRestartFromTheStartOrPlayBack) {
    struct Case {
        LoopType type;
        float xAfterFirstLoopAndOneFrame;
        int startCallbacks;  // a callback at 0 fires each time the playhead passes it
        int endCallbacks;
    };
    // A loop is 15 frames long, so frame 16 is one frame into the second loop: 10/15 up from 0 for
    // Restart, the same distance down from 10 for Yoyo. Restart passes both callbacks in each of
    // its three loops. Yoyo turns at an end and fires the callback there once per turn: the start
    // at the beginning and after loop two, the end after loops one and three.
    const Case cases[] = {{LoopType::Restart, 10.0f / 15.0f, 3, 3},
                          {LoopType::Yoyo, 10.0f - 10.0f / 15.0f, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "Restart" : "Yoyo");
        GameObject* o = Make("Mover");
        int atStart = 0, atEnd = 0, completions = 0;
        Sequence seq = Sequence::Create(host_)
                           .InsertCallback(0.0f, [&] { ++atStart; })
                           .Append(Tween::LocalMoveX(o, 10.0f, 0.25f).SetEase(Ease::Linear))
                           .AppendCallback([&] { ++atEnd; })
                           .SetLoops(3, c.type)
                           .OnComplete([&] { ++completions; });
        Frames(16);
        EXPECT_NEAR(o->transform().localPosition().x, c.xAfterFirstLoopAndOneFrame, 1e-4f);
        // 16 + 29 frames make exactly three loops. An odd number of Yoyo loops finishes going
        // forward, so both cases end at 10.
        Frames(29);
        EXPECT_EQ(o->transform().localPosition().x, 10.0f);
        EXPECT_EQ(atStart, c.startCallbacks);
        EXPECT_EQ(atEnd, c.endCallbacks);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(seq.IsActive());
    }
}

TEST_F(TweenSequence, DelayAndPauseHoldTheWholeTimeline) {
    Sequence seq = Sequence::Create(host_)
                       .Append(Noted(Tween::LocalMoveX(a_, 1.0f, 0.25f), "a"))
                       .SetDelay(0.25f)
                       .OnComplete(log_.Note("seq end"));
    // The delay takes 15 frames, so five frames of the tween are done at the pause. The 30 paused
    // frames shift the remaining ten to frames 51 to 60.
    Frames(20);
    seq.Pause();
    Frames(30);
    EXPECT_FALSE(seq.IsPlaying());
    seq.Play();
    Frames(30);
    EXPECT_EQ(log_.lines, (Lines{"15:a start", "60:a end", "60:seq end"}));
}

TEST_F(TweenSequence, CallbacksMayKillTheSequenceOrFinishItEarly) {
    // A plain kill from inside: what comes later never starts.
    Tween later = Noted(Tween::LocalMoveX(b_, 1.0f, 0.25f), "later");
    // Created in a statement of its own, because the callback copies the handle and needs it to
    // refer to the sequence already.
    Sequence killed = Sequence::Create(host_);
    killed.AppendInterval(0.25f)
        .AppendCallback([killed] { killed.Kill(); })
        .AppendCallback(log_.Note("after the kill"))
        .Append(later)
        .OnComplete(log_.Note("killed end"));

    // Kill(true) from a child's callback: everything jumps to its end, callbacks included.
    Tween first = Tween::LocalMoveY(a_, 1.0f, 0.25f);
    Sequence finished = Sequence::Create(host_)
                            .Append(first)
                            .Append(Noted(Tween::LocalMoveZ(a_, 5.0f, 1.0f), "rest"))
                            .AppendCallback(log_.Note("last callback"))
                            .OnComplete(log_.Note("finished end"));
    // The first tween gets its callback after it was placed, since the callback needs the handle
    // of the finished sequence. A child still accepts settings until it starts.
    first.OnComplete([finished] { finished.Kill(true); });

    // Both sequences act on frame 15. In the first, the callback after the kill sits at the same
    // 0.25 s and still must not run.
    Frames(60);
    EXPECT_EQ(log_.lines,
              (Lines{"15:rest start", "15:rest end", "15:last callback", "15:finished end"}));
    EXPECT_EQ(a_->transform().localPosition(), Vec3(0, 1, 5));
    EXPECT_EQ(b_->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_FALSE(killed.IsActive());
    EXPECT_FALSE(later.IsActive()) << "a tween inside a killed sequence reads inactive";
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenSequence, KillingOneTargetLeavesTheRestOfTheSequence) {
    Sequence seq = Sequence::Create(host_)
                       .Append(Noted(Tween::LocalMoveX(a_, 1.0f, 0.5f), "a"))
                       .Join(Noted(Tween::LocalMoveX(b_, 1.0f, 0.5f), "b"))
                       .OnComplete(log_.Note("seq end"));
    Frames(15);
    EXPECT_TRUE(tweens().IsTweening(a_));
    // The kill reaches a tween inside a sequence and counts that one child. The sequence has
    // another target, so it plays on and completes at frame 30, and "a end" is missing from the
    // log.
    EXPECT_EQ(tweens().KillTweens(a_), 1u);
    float frozen = a_->transform().localPosition().x;
    Frames(30);
    EXPECT_EQ(a_->transform().localPosition().x, frozen);
    EXPECT_EQ(b_->transform().localPosition().x, 1.0f);
    EXPECT_EQ(log_.lines, (Lines{"1:a start", "1:b start", "30:b end", "30:seq end"}));

    // A destroyed sequence target stops it quietly, children and all.
    Sequence owned = Sequence::Create(b_)
                         .Append(Noted(Tween::LocalMoveY(a_, 1.0f, 0.5f), "owned"))
                         .OnComplete(log_.Note("owned end"));
    Frames(5);
    // The moved object is still alive here; its tween must stop because the target of the sequence
    // around it is gone.
    Destroy(b_);
    Frames(60);
    EXPECT_FALSE(owned.IsActive());
    EXPECT_EQ(log_.lines.back(), "46:owned start");
}

TEST_F(TweenSequence, RefusesWhatItCannotPlace) {
    LogCapture capture;
    Tween running = Tween::LocalMoveX(a_, 1.0f, 1.0f);
    Frames(1);
    Sequence seq = Sequence::Create(host_);
    seq.Append(running);
    EXPECT_TRUE(
        capture.Contains(LogLevel::Warning, "Append refused: the tween has already started"));

    Tween once = Tween::LocalMoveY(a_, 1.0f, 0.5f);
    // The Append is accepted and fills 0 to 0.5 s; the Join of the same tween is the call that
    // gets refused.
    seq.Append(once).Join(once);
    EXPECT_TRUE(
        capture.Contains(LogLevel::Warning, "Join refused: the tween is already in a sequence"));
    seq.Insert(0.0f, seq);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "a sequence cannot contain itself"));
    seq.Append(Tween::LocalMoveZ(a_, 1.0f, 0.25f).SetLoops(-1));
    EXPECT_TRUE(
        capture.Contains(LogLevel::Warning, "an endless tween inside a sequence plays once"));
    once.Pause();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "pause the sequence instead"));
    // Two items were placed: 0.5 s, plus a single 0.25 s pass of the endless tween.
    EXPECT_FLOAT_EQ(seq.duration(), 0.75f);

    Frames(1);
    seq.AppendInterval(1.0f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "AppendInterval after the sequence started"));
    EXPECT_FLOAT_EQ(seq.duration(), 0.75f);
    EXPECT_TRUE(running.IsActive()) << "a refused tween runs on its own";
    // The two are the refused tween and the sequence; the sequence's own children are not counted.
    EXPECT_EQ(tweens().count(), 2u);
}
