#pragma once
// Keyboard and controller focus: which control the keys are on. The event
// system keeps the focus and reads the keys (see event_system.h); this header
// holds what the layer above tells it and how the next control is chosen.
//
// The keys reach what a finger can: an interactable Selectable (Button,
// Slider, TextInput, ...) whose centre a tap would land on. So a popup that
// covers the screen with a raycast target (its dimmer) keeps the focus to
// itself, exactly as it keeps the clicks, and a hidden, disabled or scrolled
// away control is never focused.

#include <vector>

#include "engine/ui/rect.h"

namespace engine {

class GameObject;
class Scene;
struct UiDrawItem;

enum class MoveDirection { Left, Right, Up, Down };

// The layer that knows the screens (the view manager) puts one of these in
// the scene's services. Without one, the keys reach every control on the
// screen, the first press lands on the top-left one and Esc does nothing.
class FocusHost {
  public:
    virtual ~FocusHost() = default;
    // Where the keys may move the focus, topmost first. Left empty, the keys
    // move no focus (the arrows belong to the game then, as in a level).
    virtual void FocusRoots(std::vector<GameObject*>& roots) = 0;
    // Where the first press lands; null (or a control the keys cannot reach)
    // falls back to the top-left control of the first root that has one.
    virtual GameObject* DefaultFocus() = 0;
    // Esc or B. True when something took it.
    virtual bool Back() = 0;
};

struct FocusCandidate {
    GameObject* object = nullptr;
    Rect screen;  // pixels, origin at the bottom left
    int root = 0;  // the index of its root in FocusRoots
};

// `object` is `control` or lies under it.
bool IsPartOf(const GameObject* object, const GameObject& control);

// The smallest screen-aligned rectangle around an object, in pixels.
Rect ScreenRectOf(const GameObject& object);

// The controls under `roots` that the keys can reach, in root order. `items`
// is the frame's draw list (CollectDrawList) that decides what covers what.
std::vector<FocusCandidate> FocusCandidates(const std::vector<UiDrawItem>& items,
                                            const std::vector<GameObject*>& roots);

// The candidate nearest to `from` that lies in `direction`, or null. Being
// off to the side costs more than being far, so a grid moves by rows and
// columns.
const FocusCandidate* NearestInDirection(const Rect& from, MoveDirection direction,
                                         const std::vector<FocusCandidate>& candidates);

// The top-left candidate of the first root that has one, or null.
const FocusCandidate* FirstInReadingOrder(const std::vector<FocusCandidate>& candidates);

}  // namespace engine
