#include "engine/input/touch_input.h"

#include <algorithm>

namespace engine {

void TouchInput::BeginStep(double time, int step, int steps) {
    steps = std::max(steps, 1);
    // Events held back a step come first, then this step's share of the
    // frame's, then what the sources say now.
    if (step == 0) SpreadOverFrame(steps);
    now_.swap(pending_);
    pending_.clear();
    TakeDue(step);
    for (auto& source : sources_) source->Pump(time, *this);
    now_.insert(now_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Fingers that ended last step leave the list; the rest hold still until moved.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    // A release in the step its finger went down waits a step, so every
    // touch is seen as Began before it is seen as Ended.
    later_.clear();
    waiting_.clear();
    for (const PointerEvent& event : now_) {
        bool fingerWaits =
            std::find(waiting_.begin(), waiting_.end(), event.fingerId) != waiting_.end();
        const Touch* touch = Find(event.fingerId);
        bool endsTooSoon = event.action != PointerAction::Down &&
                           event.action != PointerAction::Move && touch &&
                           touch->phase == TouchPhase::Began;
        if (fingerWaits || endsTooSoon) {
            if (!fingerWaits) waiting_.push_back(event.fingerId);
            later_.push_back(event);
            continue;
        }
        Apply(event);
    }
    MoveOnTowardsDue(step);
    pending_.swap(later_);
}

// Of n events, a press, release or cancel i counts in step i * steps / n, the
// first at once; a move i arrives in step (i + 1) * steps / n - 1, so the
// frame's last move ends it where the finger was when the frame was taken.
void TouchInput::SpreadOverFrame(int steps) {
    frame_.clear();
    frameNext_ = 0;
    const auto count = static_cast<int>(pending_.size());
    for (int i = 0; i < count; ++i) {
        const PointerEvent& event = pending_[static_cast<size_t>(i)];
        const int at = event.action == PointerAction::Move ? (i + 1) * steps / count - 1
                                                            : i * steps / count;
        frame_.push_back({event, std::max(at, 0)});
    }
    pending_.clear();
}

void TouchInput::TakeDue(int step) {
    for (; frameNext_ < frame_.size() && frame_[frameNext_].step <= step; ++frameNext_)
        now_.push_back(frame_[frameNext_].event);
}

// A finger whose next event of the frame is a move still to come goes that
// share of the way now, so it arrives in even steps after its last event.
void TouchInput::MoveOnTowardsDue(int step) {
    for (size_t i = frameNext_; i < frame_.size(); ++i) {
        const Spread& next = frame_[i];
        if (next.event.action != PointerAction::Move) continue;
        const int finger = next.event.fingerId;
        bool nearerEvent = false;
        for (size_t j = frameNext_; j < i && !nearerEvent; ++j)
            nearerEvent = frame_[j].event.fingerId == finger;
        bool tookOneNow = false;
        for (size_t j = 0; j < frameNext_ && !tookOneNow; ++j)
            tookOneNow = frame_[j].event.fingerId == finger && frame_[j].step == step;
        const Touch* touch = Find(finger);
        if (nearerEvent || tookOneNow || !touch || touch->phase == TouchPhase::Ended ||
            touch->phase == TouchPhase::Canceled)
            continue;
        const float share = 1.0f / static_cast<float>(next.step - step + 1);
        Apply({PointerAction::Move, finger,
               touch->position + (next.event.position - touch->position) * share});
    }
}

void TouchInput::Apply(const PointerEvent& event) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == event.fingerId; });
    if (event.action == PointerAction::Down) {
        if (it == touches_.end()) {
            touches_.push_back({event.fingerId, event.position, Vec2(0.0f), TouchPhase::Began});
        }
        return;
    }
    if (it == touches_.end()) return;  // a move or release of a finger that never went down
    // Moves from x 10 to 13 to 18 within one frame give a delta of 8, not 5.
    it->deltaPosition += event.position - it->position;
    it->position = event.position;
    switch (event.action) {
        case PointerAction::Move:
            // A finger that moves in its first frame stays Began; BeginFrame relies on that to
            // delay its release.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            break;
        case PointerAction::Up:
            it->phase = TouchPhase::Ended;
            break;
        case PointerAction::Cancel:
            it->phase = TouchPhase::Canceled;
            break;
        case PointerAction::Down:
            break;
    }
}

const Touch* TouchInput::Find(int fingerId) const {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches_.end() ? nullptr : &*it;
}

// Searching from next_ puts an event with a past time after those already fed, so the next Pump
// still delivers it. Equal times keep insertion order.
void ScriptedTouchSource::At(double time, PointerEvent event) {
    auto it = std::upper_bound(events_.begin() + static_cast<long>(next_), events_.end(), time,
                               [](double t, const Timed& e) { return t < e.time; });
    events_.insert(it, {time, event});
}

void ScriptedTouchSource::Tap(double time, Vec2 position, int finger) {
    At(time, {PointerAction::Down, finger, position});
    At(time + 0.05, {PointerAction::Up, finger, position});
}

void ScriptedTouchSource::Drag(double time, Vec2 from, Vec2 to, double duration, int steps,
                               int finger) {
    // At least one step avoids dividing by zero. The last Move and the Up share a time, so the Up
    // must be added after it.
    steps = std::max(steps, 1);
    At(time, {PointerAction::Down, finger, from});
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        At(time + duration * f, {PointerAction::Move, finger, from + (to - from) * f});
    }
    At(time + duration, {PointerAction::Up, finger, to});
}

void ScriptedTouchSource::Pump(double time, TouchInput& input) {
    // The small tolerance absorbs rounding in summed frame times.
    while (next_ < events_.size() && events_[next_].time <= time + 1e-9) {
        input.Feed(events_[next_].event);
        ++next_;
    }
}

}  // namespace engine
