/*
 * Moves tweens and sequences along their time and decides when values are written and callbacks
 * run. Advance adds the frame's step and calls Goto, which guards against re-entry, a lost target
 * and exceptions; GotoNow then handles the delay, captures the start, seeks and fires the
 * callbacks. A Tweener seeks by applying one eased value, while a SequenceCore splits the move
 * into loops and breakpoints and calls Goto on its children with times relative to their starts.
 * Children are therefore moved by their parent and not by Advance, and they may also go backwards.
 * The killed, ended and completed flags are checked after callbacks, because a callback can change
 * them.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/log/log.h"

namespace engine::detail {
namespace {

// A frame that spans more loops than this (a tiny sequence, a huge step)
// skips the middle ones instead of replaying each of them.
constexpr int64_t kMaxLoopsPerSeek = 64;

std::string Named(std::string_view kind, std::string_view text) {
    std::string line(kind);
    line += ": ";
    line += text;
    return line;
}

// Clears a flag on scope exit, however the scope is left.
class FlagScope {
  public:
    // Goto uses this for busy_. If a setter threw and the flag stayed set, Goto would refuse every
    // later move, including the finishing one after Kill(true).
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

TweenCore::TweenCore(Object* target, double duration) : duration_(duration), target_(target) {}

void TweenCore::SetDelay(float seconds) {
    // A parent sequence has already counted this tween's length in its own duration, so a later
    // change would leave its layout wrong.
    if (timingFixed()) {
        Log::Warning(Named(kind_,
                           "SetDelay after the tween started or joined a sequence is "
                           "ignored; set it on the frame the tween is made"));
        return;
    }
    // Written as a negated >= so that NaN, which fails every comparison, is caught along with
    // negative numbers; isfinite then rejects infinity.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        Log::Warning(Named(kind_, "SetDelay needs a finite number of seconds >= 0 (got " +
                                      std::to_string(seconds) + "); using 0"));
        seconds = 0.0f;
    }
    delay_ = seconds;
}

void TweenCore::SetLoops(int count, LoopType type) {
    if (timingFixed()) {
        Log::Warning(Named(kind_,
                           "SetLoops after the tween started or joined a sequence is "
                           "ignored; set it on the frame the tween is made"));
        return;
    }
    // Both 0 and, say, -5 become a single play; only -1 passes as endless.
    if (count == 0 || count < -1) {
        Log::Warning(Named(kind_, "SetLoops needs a count >= 1, or -1 for endless (got " +
                                      std::to_string(count) + "); playing once"));
        count = 1;
    }
    loops_ = count;
    loopType_ = type;
}

void TweenCore::SetPaused(bool paused) {
    if (parent_) {
        Log::Warning(Named(kind_,
                           "Pause and Play on a tween inside a sequence are ignored; "
                           "pause the sequence instead"));
        return;
    }
    paused_ = paused;
}

bool TweenCore::IsActive() const {
    // A completed child of a sequence stays active, because ended_ is set only by Advance and by
    // the parent's destructor. That lets the sequence rewind it for another loop, and killing the
    // parent makes all its children inactive at once.
    return !killed_ && !ended_ && (!parent_ || parent_->IsActive());
}

bool TweenCore::IsPlaying() const {
    return IsActive() && !paused_ && (!parent_ || parent_->IsPlaying());
}

double TweenCore::LoopsDuration() const {
    // Infinity lets GotoNow clamp endless and finite tweens with the same line.
    return IsEndless() ? std::numeric_limits<double>::infinity() : duration_ * loops_;
}

// Splits play time into a loop index and the time inside that loop. A boundary belongs to the next
// loop, except the very last: with 3 loops of 2 seconds, 2 gives loop 1 at 0, 5 gives loop 2 at 1,
// and 6 gives loop 2 at 2.
TweenCore::LoopPoint TweenCore::Locate(double play) const {
    // Also keeps the division below away from zero. A finite tween without length is in its last
    // loop from the start.
    if (duration_ <= 0.0) return {IsEndless() ? 0 : loops_ - 1, 0.0};
    if (!IsEndless() && play >= LoopsDuration() - kTimeEpsilon) return {loops_ - 1, duration_};
    // play >= 0, so truncation is the floor.
    auto loop = static_cast<int64_t>((play + kTimeEpsilon) / duration_);
    if (!IsEndless()) loop = std::min<int64_t>(loop, loops_ - 1);
    // The epsilon can round up into the next loop slightly early, which makes the difference a
    // little negative; the clamp turns that into 0.
    double local = std::clamp(play - static_cast<double>(loop) * duration_, 0.0, duration_);
    return {loop, local};
}

// With Yoyo and loops of 2 seconds, play 3.5 is loop 1 at 1.5, so 0.75 is flipped to 0.25. A tween
// without length counts as finished, at 1 before any flip.
double TweenCore::Progress(double play) const {
    LoopPoint at = Locate(play);
    double progress = duration_ > 0.0 ? at.local / duration_ : 1.0;
    return Backwards(at.loop) ? 1.0 - progress : progress;
}

void TweenCore::Fire(const std::function<void()>& callback) const {
    if (!callback) return;
    // A copy, so that a callback may replace itself while it runs.
    std::function<void()> run = callback;
    run();
}

void TweenCore::Advance(double dt) {
    // A child of a sequence returns here, otherwise it would be moved twice in one frame.
    if (!IsActive() || parent_ || paused_) return;
    Goto(elapsed_ + dt, false);
    // Completion retires only a top-level tween. One that was killed in its own OnComplete is left
    // as killed.
    if (completed_ && !killed_) ended_ = true;
}

void TweenCore::Goto(double elapsed, bool silent) {
    // A callback or setter that tries to move the same tween again is turned away, since GotoNow
    // is still working with its state.
    if (busy_ || !IsActive()) return;
    if (!target_) {
        killed_ = true;  // the target is gone: stop without a word
        return;
    }
    try {
        // Declared inside the try block so that busy_ is cleared before the code below runs;
        // FinishNow goes through Goto again and would otherwise be refused.
        FlagScope busy(busy_);
        GotoNow(elapsed, silent);
    } catch (const std::exception& error) {
        Log::Error(Named(kind_, std::string("a callback or setter threw (") + error.what() +
                                    "); the tween is killed"));
        killed_ = true;
    } catch (...) {
        Log::Error(Named(kind_, "a callback or setter threw; the tween is killed"));
        killed_ = true;
    }
    if (completeOnUnwind_) {
        // Kill(true) came from a callback of this very move; finish now that it is over.
        completeOnUnwind_ = false;
        // Kill had set killed_ to stop the interrupted move. It is lifted for the finishing move,
        // because Goto ignores inactive tweens, and then put back.
        killed_ = false;
        FinishNow();
        killed_ = true;
    }
}

void TweenCore::GotoNow(double elapsed, bool silent) {
    // Stored even while the delay runs, so CanNest can tell that a waiting tween has already been
    // driven.
    elapsed_ = elapsed;
    bool entering = false;
    if (!started_) {
        // Time past the delay is not lost: with a delay of 1 and frames of 0.4, the third frame
        // reaches 1.2 and the tween starts at play 0.2.
        if (elapsed < delay_ - kTimeEpsilon) return;
        started_ = true;
        entering = true;
        Capture();
        if (!silent) Fire(onStart_);
        if (killed_) return;
    }
    double play = std::clamp(elapsed - delay_, 0.0, LoopsDuration());
    // `entering` forces the first write even at play 0, which a tween of zero length depends on.
    // Otherwise an unchanged playhead writes nothing, so a finished child leaves its value free
    // for later tweens.
    if (entering || play != playhead_) {
        double from = entering ? 0.0 : playhead_;
        playhead_ = play;
        Seek(from, play, silent, entering);
        if (killed_) return;
        if (!silent) Fire(onUpdate_);
        if (killed_) return;
    }
    bool atEnd = !IsEndless() && play >= LoopsDuration() - kTimeEpsilon;
    // Compared as a change of state, so resting at the end does not fire again. Moving back clears
    // completed_, and a child that a looping sequence rewinds can complete once more.
    if (atEnd == completed_) return;
    completed_ = atEnd;
    if (atEnd && !silent) Fire(onComplete_);
}

void TweenCore::FinishNow() {
    if (completed_) return;
    // An endless tween ends the loop it is in.
    if (IsEndless())
        loops_ = static_cast<int>(
            std::min<int64_t>(Locate(playhead_).loop + 1, std::numeric_limits<int>::max()));
    // An endless tween has its loop count cut first: at play 5 with loops of 2 seconds it is in
    // loop 2, so loops_ becomes 3 and play ends at 6. A tween that has not started yet still
    // captures its start and fires OnStart on the way.
    Goto(Span(), false);
}

void TweenCore::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete && !completed_) {
        if (busy_) {
            // Only noted here; the Goto that is still running finishes the tween once its callback
            // has returned.
            completeOnUnwind_ = true;
        } else {
            FinishNow();
        }
    }
    killed_ = true;
}

void Tweener::Seek(double, double to, bool, bool) {
    // The value depends only on where the move ends, so skipped frames, loops and direction need
    // no handling here.
    driver_->Apply(EvaluateEase(ease_, static_cast<float>(Progress(to))));
}

// --- Sequence -------------------------------------------------------------

SequenceCore::~SequenceCore() {
    // A locked handle can keep a child alive longer than its sequence. The raw parent pointer must
    // be cleared, and the child marked as ended, or it would count as an active tween of its own.
    for (auto& item : items_) {
        if (!item.tween) continue;
        item.tween->parent_ = nullptr;
        item.tween->ended_ = true;
    }
}

bool SequenceCore::CanPlace(std::string_view call) const {
    // Capture builds the breakpoints once at the start, and a parent reads this sequence's length
    // when placing it, so items added later would be missed by both.
    if (!timingFixed()) return true;
    Log::Warning(Named(kind_, std::string(call) +
                                  " after the sequence started or joined another is refused; "
                                  "lay the sequence out on the frame it is made"));
    return false;
}

bool SequenceCore::CanNest(const std::shared_ptr<TweenCore>& tween, std::string_view call) const {
    auto refuse = [&](std::string_view why) {
        Log::Warning(Named(kind_, std::string(call) + " refused: " + std::string(why)));
        return false;
    };
    if (!tween || !tween->IsActive())
        return refuse("the tween is not active (it ended, was killed, or was never made)");
    if (tween->parent_) return refuse("the tween is already in a sequence");
    if (tween->started_ || tween->elapsed_ > 0.0)
        return refuse("the tween has already started; place tweens on the frame they are made");
    // Starts with this sequence itself, so appending a sequence to itself is caught. A cycle of
    // parents would make IsActive call itself without end.
    for (const TweenCore* s = this; s; s = s->parent_)
        if (s == tween.get()) return refuse("a sequence cannot contain itself");
    return true;
}

// Append a 1 second tween, append a 2 second one, then join a third: they start at 0, 1 and 1, and
// the timeline is 3 seconds long.
double SequenceCore::StartFor(Placement placement, float time) const {
    switch (placement) {
        case Placement::Append:
            return duration_;
        case Placement::Join:
            return lastStart_;
        case Placement::Insert:
            break;
    }
    if (!(time >= 0.0f) || !std::isfinite(time)) {
        Log::Warning(Named(
            kind_, "Insert needs a finite time >= 0 (got " + std::to_string(time) + "); using 0"));
        return 0.0;
    }
    return time;
}

void SequenceCore::Add(Item item, double end) {
    lastStart_ = item.start;
    // Takes the maximum, since a short item joined or inserted early must not shorten the
    // timeline.
    duration_ = std::max(duration_, end);
    items_.push_back(std::move(item));
}

void SequenceCore::Place(Placement placement, float time, const std::shared_ptr<TweenCore>& tween,
                         std::string_view call) {
    if (!CanPlace(call) || !CanNest(tween, call)) return;
    if (tween->IsEndless()) {
        Log::Warning(
            Named(kind_, std::string(call) + ": an endless tween inside a sequence plays once"));
        // Has to happen before Span is read below, as an endless child would make the timeline
        // infinitely long.
        tween->loops_ = 1;
    }
    double start = StartFor(placement, time);
    tween->parent_ = this;
    Add({start, tween, {}}, start + tween->Span());
}

void SequenceCore::AppendInterval(float seconds) {
    if (!CanPlace("AppendInterval")) return;
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        Log::Warning(Named(kind_, "AppendInterval needs a finite number of seconds >= 0 (got " +
                                      std::to_string(seconds) + "); ignored"));
        return;
    }
    // A Join after the interval starts where the interval starts: at length 3, adding 0.5 puts a
    // Join at 3 and the next Append at 3.5.
    lastStart_ = duration_;
    duration_ += seconds;
}

void SequenceCore::PlaceCallback(Placement placement, float time, std::function<void()> callback,
                                 std::string_view call) {
    if (!CanPlace(call)) return;
    double start = StartFor(placement, time);
    // A callback has no length, but inserted past the end it still extends the timeline up to its
    // own time.
    Add({start, nullptr, std::move(callback)}, start);
}

void SequenceCore::ForEachChild(
    const std::function<void(const std::shared_ptr<TweenCore>&)>& visit) {
    for (const auto& item : items_) {
        if (!item.tween) continue;
        visit(item.tween);
        item.tween->ForEachChild(visit);
    }
}

void SequenceCore::Capture() {
    // Only the timeline is prepared here; each child reads its own start values when the sequence
    // reaches it. A child at 1 with a delay of 0.5 and 2 seconds of play adds the points 1, 1.5
    // and 3.5.
    breakpoints_.clear();
    for (const auto& item : items_) {
        breakpoints_.push_back(item.start);
        if (!item.tween) continue;
        breakpoints_.push_back(item.start + item.tween->delay_);
        breakpoints_.push_back(item.start + item.tween->Span());
    }
    std::sort(breakpoints_.begin(), breakpoints_.end());
    // Without this, two items starting at the same time would make that point visited twice and
    // its callbacks run twice.
    breakpoints_.erase(std::unique(breakpoints_.begin(), breakpoints_.end()), breakpoints_.end());
}

void SequenceCore::Seek(double from, double to, bool silent, bool entering) {
    if (duration_ <= 0.0) {
        // Everything sits at time 0: it plays once, when the sequence starts.
        if (entering) Travel(0.0, 0.0, true, silent);
        return;
    }
    LoopPoint a = Locate(from);
    LoopPoint b = Locate(to);
    if (to >= from) {
        SeekForward(a, b, silent, entering);
    } else {
        SeekBackward(a, b, silent);
    }
}

void SequenceCore::SeekForward(LoopPoint a, LoopPoint b, bool silent, bool entering) {
    // From loop 0 to loop 100, one silent move goes to the start of loop 99, then loops 99 and 100
    // are played normally.
    if (b.loop - a.loop > kMaxLoopsPerSeek) {
        Travel(Local(a.loop, a.local), Local(b.loop - 1, 0.0), false, true);
        a = {b.loop - 1, 0.0};
    }
    for (int64_t loop = a.loop; loop <= b.loop && !killed(); ++loop) {
        bool first = loop == a.loop;
        bool includeFrom = first && entering;
        // Restart with a duration of 2, moving from 1.5 to 2.5, travels 1.5 to 2, silently back to
        // 0, then 0 to 0.5 with the items at 0 included. Yoyo needs no rewind, as the next loop
        // begins where the last one ended.
        if (!first && loopType_ == LoopType::Restart) {
            // Back to the start values without a word; the new loop then plays from 0.
            Travel(duration_, 0.0, false, true);
            includeFrom = true;
        }
        double s = first ? a.local : 0.0;
        double e = loop == b.loop ? b.local : duration_;
        if (!killed()) Travel(Local(loop, s), Local(loop, e), includeFrom, silent);
    }
}

void SequenceCore::SeekBackward(LoopPoint a, LoopPoint b, bool silent) {
    if (a.loop - b.loop > kMaxLoopsPerSeek) {
        Travel(Local(a.loop, a.local), Local(b.loop + 1, duration_), false, true);
        a = {b.loop + 1, duration_};
    }
    for (int64_t loop = a.loop; loop >= b.loop && !killed(); --loop) {
        bool first = loop == a.loop;
        // The mirror of the forward case: going from 2.5 back to 1.5 travels 0.5 to 0, jumps
        // silently to the end at 2, then goes back to 1.5.
        if (!first && loopType_ == LoopType::Restart) Travel(0.0, duration_, false, true);
        double s = first ? a.local : duration_;
        double e = loop == b.loop ? b.local : 0.0;
        if (!killed()) Travel(Local(loop, s), Local(loop, e), false, silent);
    }
}

// Items are visited at every breakpoint the move passes, in time order, so
// that starts, ends and callbacks happen in the order of the timeline even
// within one frame. Passing is judged with a shift of kTimeEpsilon, which
// keeps consecutive frames from claiming the same breakpoint twice.
void SequenceCore::Travel(double from, double to, bool includeFrom, bool silent) {
    // A move of zero length counts only with includeFrom, which is how items at time 0 are reached
    // when the sequence starts exactly there. With breakpoints 0, 1 and 3, going from 0.5 to 2
    // visits 1 and then 2.
    if (to > from || (to == from && includeFrom)) {
        auto it =
            includeFrom
                ? std::lower_bound(breakpoints_.begin(), breakpoints_.end(), from - kTimeEpsilon)
                : std::upper_bound(breakpoints_.begin(), breakpoints_.end(), from + kTimeEpsilon);
        double last = from;
        for (; it != breakpoints_.end() && *it <= to + kTimeEpsilon; ++it) {
            Visit(*it, true, silent, true);
            if (killed()) return;
            last = *it;
        }
        // The move usually stops between breakpoints, so the children get one more visit at the
        // exact time, without callbacks.
        if (to > last) Visit(to, true, silent, false);
    } else if (to < from) {
        // The starting point is left out and `to` is included, so a callback at the point where
        // the direction turns does not fire again.
        auto it = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), from - kTimeEpsilon);
        double last = from;
        while (it != breakpoints_.begin() && *std::prev(it) >= to - kTimeEpsilon) {
            --it;
            Visit(*it, false, silent, true);
            if (killed()) return;
            last = *it;
        }
        if (to < last) Visit(to, false, silent, false);
    }
}

void SequenceCore::Visit(double at, bool forward, bool silent, bool isBreakpoint) {
    auto visit = [&](const Item& item) {
        if (item.tween) {
            // Every child is told the time, even outside its range: one not yet reached gets a
            // negative time and stays unstarted, and one already started is clamped to its nearer
            // end.
            item.tween->Goto(at - item.start, silent);
        } else if (isBreakpoint && !silent && item.start == at) {
            Fire(item.callback);
        }
    };
    // Backwards, later items go first, so that where two tweens share a value
    // the earlier one has the last word, as it had on the way in.
    size_t count = items_.size();
    // Stops as soon as a callback or setter has killed the sequence, leaving the remaining items
    // where they are.
    for (size_t i = 0; i < count && !killed(); ++i) visit(items_[forward ? i : count - 1 - i]);
}

}  // namespace engine::detail
