#pragma once
// What the event system hands to handlers: the pointer's state (positions in
// screen pixels, origin bottom left), the objects it pressed and drags, and
// the raycast hits under it, nearest first.

#include <vector>

#include "engine/math/math.h"
#include "engine/scene/game_object.h"

namespace engine {

class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vec2 screenPosition{0.0f};
    int sortOrder = 0;  // of the canvas layer it was drawn in
    int depth = 0;      // its place in draw order (higher draws later, on top)

    GameObject* object() const { return gameObject.get(); }
    bool isValid() const { return gameObject.get() != nullptr; }
};

struct BaseEventData {
    // A handler may mark the event as taken care of; the event system itself does not read it.
    bool used = false;
    void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
    int pointerId = 0;
    Vec2 position{0.0f};       // now
    Vec2 delta{0.0f};          // since the last frame
    Vec2 pressPosition{0.0f};  // where it went down

    // The nearest hit under the pointer at the latest raycast (press and release), and at the
    // press.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Every hit under the pointer at the latest raycast, nearest first.
    std::vector<RaycastResult> raycastResults;

    Ref<GameObject> pointerEnter;     // the object the nearest hit belongs to
    Ref<GameObject> rawPointerPress;  // the object hit at the press, handler or not
    Ref<GameObject>
        pointerPress;  // the object that took the press (down handler, else click handler)
    Ref<GameObject> pointerClick;  // the click handler found at the press
    Ref<GameObject> pointerDrag;   // the drag handler found at the press

    bool eligibleForClick = false;
    bool dragging = false;
    // A handler of the potential drag may clear this, so dragging starts at the first move
    // (sliders).
    bool useDragThreshold = true;
    // Set while a handler hands this event on to the objects beneath it; a
    // handler that passes events on leaves one that is already being passed
    // alone, so two such handlers never call each other without end.
    bool passingThrough = false;
};

}  // namespace engine
