#pragma once
// Overlays that let touches through (the tutorial spotlight, a song row over
// its buttons) hand each pointer event on to every other object under the
// pointer, nearest first. An event that is already being handed on is not
// handed on again, so two such overlays never bounce it between each other.

#include <string>

#include "engine/log/log.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"

namespace tempolane {

namespace pass_detail {
// Main thread only, like every UI event.
inline int& depth() {
    static int passing = 0;
    return passing;
}
}  // namespace pass_detail

// True while an event is being handed on.
inline bool PassingThrough() {
    return pass_detail::depth() > 0;
}

// Runs the H handler of every object in the event's hits but `self`. Does
// nothing when called from inside another pass.
template <class H>
void PassEvent(const engine::GameObject* self, engine::PointerEventData& data) {
    if (PassingThrough()) return;
    ++pass_detail::depth();
    // A copy: a handler may start a new raycast into the same data.
    const std::vector<engine::RaycastResult> hits = data.raycastResults;
    for (const engine::RaycastResult& hit : hits) {
        engine::GameObject* object = hit.object();
        if (!object || object == self) continue;
        engine::Log::Info("透下去的物体：" + object->name());
        engine::ExecuteEvents::Execute<H>(object, data);
    }
    --pass_detail::depth();
}

}  // namespace tempolane
