#include "engine/input/touch_input.h"

#include <algorithm>

namespace engine {

void TouchInput::BeginFrame(double time) {
    for (auto& source : sources_) source->Pump(time, *this);
    // Fingers that ended last frame leave the list; the rest hold still until moved.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    // A release in the frame its finger went down waits a frame, so every
    // touch is seen as Began before it is seen as Ended.
    // Scratch lists kept from frame to frame: a frame allocates nothing.
    std::vector<PointerEvent>& later = later_;
    std::vector<int>& waiting = waiting_;
    later.clear();
    waiting.clear();
    for (const PointerEvent& event : pending_) {
        bool fingerWaits =
            std::find(waiting.begin(), waiting.end(), event.fingerId) != waiting.end();
        const Touch* touch = Find(event.fingerId);
        bool endsTooSoon = event.action != PointerAction::Down &&
                           event.action != PointerAction::Move && touch &&
                           touch->phase == TouchPhase::Began;
        if (fingerWaits || endsTooSoon) {
            if (!fingerWaits) waiting.push_back(event.fingerId);
            later.push_back(event);
            continue;
        }
        Apply(event);
    }
    pending_.swap(later);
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
    it->deltaPosition += event.position - it->position;
    it->position = event.position;
    switch (event.action) {
        case PointerAction::Move:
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
    steps = std::max(steps, 1);
    At(time, {PointerAction::Down, finger, from});
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        At(time + duration * f, {PointerAction::Move, finger, from + (to - from) * f});
    }
    At(time + duration, {PointerAction::Up, finger, to});
}

void ScriptedTouchSource::Pump(double time, TouchInput& input) {
    while (next_ < events_.size() && events_[next_].time <= time + 1e-9) {
        input.Feed(events_[next_].event);
        ++next_;
    }
}

}  // namespace engine
