#pragma once
// The touch list: one snapshot per step of every finger on the screen, with
// its phase. Platform code (SDL2 mouse and touch) and scripted sources (tests,
// autoplay) feed raw pointer events; BeginStep turns them into the list.
// Events fed between frames happened over the whole frame: when the frame
// runs several steps they are spread evenly over its steps in the order they
// came, and a finger moves towards its next position a share in every step.
// Sources are pumped every step and their events count at once.

#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels, origin at the bottom left like the UI
    Vec2 deltaPosition{0.0f};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerAction { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerAction action = PointerAction::Down;
    int fingerId = 0;
    Vec2 position{0.0f};
};

class TouchInput;

// Something that produces pointer events over time (unscaled seconds).
class TouchSource {
  public:
    virtual ~TouchSource() = default;
    virtual void Pump(double time, TouchInput& input) = 0;
};

class TouchInput {
  public:
    // Raw events, applied from the next frame's first step in the order they came.
    void Feed(const PointerEvent& event) { pending_.push_back(event); }
    void Press(int finger, Vec2 position) { Feed({PointerAction::Down, finger, position}); }
    void MoveTo(int finger, Vec2 position) { Feed({PointerAction::Move, finger, position}); }
    void Release(int finger, Vec2 position) { Feed({PointerAction::Up, finger, position}); }

    void AddSource(std::shared_ptr<TouchSource> source) { sources_.push_back(std::move(source)); }

    // Builds the touch list of step `step` of a frame of `steps`. Engine::Step
    // calls it with unscaled time.
    void BeginStep(double time, int step, int steps);
    // A frame of one step.
    void BeginFrame(double time) { BeginStep(time, 0, 1); }

    const std::vector<Touch>& touches() const { return touches_; }
    size_t touchCount() const { return touches_.size(); }
    // The touch of this finger in this frame, or null.
    const Touch* Find(int fingerId) const;

  private:
    // An event fed between frames, and the step of its frame it counts in.
    struct Spread {
        PointerEvent event;
        int step;
    };

    void SpreadOverFrame(int steps);
    void TakeDue(int step);
    void MoveOnTowardsDue(int step);
    void Apply(const PointerEvent& event);

    std::vector<PointerEvent> pending_;
    std::vector<Spread> frame_;  // this frame's events, from frameNext_ on still to come
    size_t frameNext_ = 0;
    // Scratch of BeginStep, kept from step to step: a step allocates nothing.
    std::vector<PointerEvent> now_;
    std::vector<PointerEvent> later_;
    std::vector<int> waiting_;
    std::vector<std::shared_ptr<TouchSource>> sources_;
    std::vector<Touch> touches_;
};

// A timeline of pointer events for tests and autoplay.
class ScriptedTouchSource final : public TouchSource {
  public:
    void At(double time, PointerEvent event);
    void Tap(double time, Vec2 position, int finger = 0);
    // Press at `from`, move in `steps` even steps to `to` over `duration`, release.
    void Drag(double time, Vec2 from, Vec2 to, double duration, int steps = 10, int finger = 0);
    bool finished() const { return next_ >= events_.size(); }
    void Pump(double time, TouchInput& input) override;

  private:
    struct Timed {
        double time;
        PointerEvent event;
    };
    std::vector<Timed> events_;  // kept sorted by time, stable for equal times
    size_t next_ = 0;
};

}  // namespace engine
