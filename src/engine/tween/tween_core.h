#pragma once
// The state behind tween handles (internal to the tween folder). A core keeps
// its own clock: Goto(elapsed) moves it to `elapsed` seconds after it began
// (its delay included) and fires the callbacks that the move passes. The
// manager advances the cores it runs on their own; a sequence moves its
// children to its own time, so the same code serves both.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/tween/tween.h"

namespace engine::detail {

// Frame times summed in floating point land a hair off the exact boundary;
// times this close to a boundary count as on it.
inline constexpr double kTimeEpsilon = 1e-5;

class SequenceCore;

class TweenCore {
  public:
    TweenCore(Object* target, double duration);
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Set-up.
    void SetDelay(float seconds);
    void SetLoops(int count, LoopType type);
    void SetUnscaled(bool unscaled) { unscaled_ = unscaled; }
    void SetPaused(bool paused);
    void SetOnStart(std::function<void()> callback) { onStart_ = std::move(callback); }
    void SetOnUpdate(std::function<void()> callback) { onUpdate_ = std::move(callback); }
    void SetOnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); }
    // Names the tween in warnings; a string literal (only the view is kept).
    void SetKind(std::string_view kind) { kind_ = kind; }

    bool IsActive() const;
    bool IsPlaying() const;
    bool unscaled() const { return unscaled_; }
    bool nested() const { return parent_ != nullptr; }
    bool started() const { return started_; }
    // Started or about to be: its timing can no longer change.
    bool timingFixed() const { return started_ || elapsed_ > 0.0 || parent_ != nullptr; }
    bool IsEndless() const { return loops_ < 0; }
    bool IsTargeting(ObjectId target) const { return target_.id() == target; }
    double duration() const { return duration_; }
    // All loops, without the delay (infinite when endless).
    double LoopsDuration() const;
    // The delay and all loops: the room it takes in a sequence.
    double Span() const { return delay_ + LoopsDuration(); }
    std::string_view kind() const { return kind_; }

    // One frame of a tween that the manager runs.
    void Advance(double dt);
    void Goto(double elapsed, bool silent);
    void Kill(bool complete);

    // Visits the tweens inside (sequences only), depth-first.
    virtual void ForEachChild(const std::function<void(const std::shared_ptr<TweenCore>&)>&) {}

  protected:
    struct LoopPoint {
        int64_t loop;
        double local;  // seconds into that loop, 0..duration
    };
    LoopPoint Locate(double play) const;
    bool Backwards(int64_t loop) const { return loopType_ == LoopType::Yoyo && loop % 2 == 1; }
    // Position within the current loop, 0..1, after yoyo reversal.
    double Progress(double play) const;
    bool killed() const { return killed_; }
    void Fire(const std::function<void()>& callback) const;

    // Reads start values (when the tween starts, after its delay).
    virtual void Capture() {}
    // Shows the state at play time `to` (after the delay, within the loops),
    // coming from `from`. `entering` marks the first move after the start.
    virtual void Seek(double from, double to, bool silent, bool entering) = 0;

    double duration_;

  private:
    friend class SequenceCore;
    void GotoNow(double elapsed, bool silent);
    void FinishNow();

    Ref<Object> target_;
    SequenceCore* parent_ = nullptr;  // the sequence that owns this one, if any
    std::string_view kind_ = "Tween";
    double delay_ = 0.0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool unscaled_ = false;
    std::function<void()> onStart_;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;

    double elapsed_ = 0.0;   // since it began, the delay included
    double playhead_ = 0.0;  // play time after the delay, clamped to the loops
    bool started_ = false;
    bool completed_ = false;
    bool paused_ = false;
    bool killed_ = false;
    bool ended_ = false;  // completed on its own, or its sequence is gone
    bool busy_ = false;   // inside Goto: callbacks may ask for things that must wait
    bool completeOnUnwind_ = false;
};

// A tween of one value through a driver.
class Tweener final : public TweenCore {
  public:
    Tweener(Object* target, double duration, std::unique_ptr<TweenDriver> driver)
        : TweenCore(target, duration), driver_(std::move(driver)) {}
    void SetEase(Ease ease) { ease_ = ease; }

  protected:
    void Capture() override { driver_->Capture(); }
    void Seek(double from, double to, bool silent, bool entering) override;

  private:
    std::unique_ptr<TweenDriver> driver_;
    Ease ease_ = kDefaultEase;
};

class SequenceCore final : public TweenCore {
  public:
    enum class Placement { Append, Join, Insert };

    explicit SequenceCore(Object* target) : TweenCore(target, 0.0) { SetKind("Sequence"); }
    ~SequenceCore() override;

    void Place(Placement placement, float time, const std::shared_ptr<TweenCore>& tween,
               std::string_view call);
    void AppendInterval(float seconds);
    void PlaceCallback(Placement placement, float time, std::function<void()> callback,
                       std::string_view call);

    void ForEachChild(const std::function<void(const std::shared_ptr<TweenCore>&)>& visit) override;

  protected:
    void Capture() override;
    void Seek(double from, double to, bool silent, bool entering) override;

  private:
    struct Item {
        double start;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
    };
    bool CanPlace(std::string_view call) const;
    bool CanNest(const std::shared_ptr<TweenCore>& tween, std::string_view call) const;
    double StartFor(Placement placement, float time) const;
    void Add(Item item, double end);
    double Local(int64_t loop, double x) const { return Backwards(loop) ? duration_ - x : x; }
    void SeekForward(LoopPoint a, LoopPoint b, bool silent, bool entering);
    void SeekBackward(LoopPoint a, LoopPoint b, bool silent);
    // Moves the sequence's own playhead from `from` to `to` (seconds into a loop).
    void Travel(double from, double to, bool includeFrom, bool silent);
    void Visit(double at, bool forward, bool silent, bool isBreakpoint);

    std::vector<Item> items_;
    std::vector<double> breakpoints_;  // sorted times where an item starts, begins or ends
    double lastStart_ = 0.0;
};

}  // namespace engine::detail
