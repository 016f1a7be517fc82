/*
 * Works out which controls the keys can focus and which one a key press picks. FocusCandidates
 * walks the selectables under each root, measures them in pixels and keeps those that a raycast at
 * their centre reaches; NearestInDirection and FirstInReadingOrder then choose from such a list.
 * Nothing is kept between calls, and both choosers return pointers into the vector they are given,
 * so it must outlive the result and stay unchanged while the result is used.
 */
#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// Being this much off the line counts as being this many times as far.
constexpr float kSidewaysCost = 3.0f;

// A tap on its centre would land on it (or on a part of it).
bool Reachable(const std::vector<UiDrawItem>& items, const GameObject& object, const Rect& screen) {
    // Only the nearest hit counts: a label under a button passes through IsPartOf, while a popup's
    // dimmer drawn above the button makes it fail.
    const std::vector<RaycastResult> hits = RaycastAll(items, screen.center());
    return !hits.empty() && IsPartOf(hits.front().object(), object);
}

Vec2 DirectionVector(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::Left:
            return {-1.0f, 0.0f};
        case MoveDirection::Right:
            return {1.0f, 0.0f};
        case MoveDirection::Up:
            return {0.0f, 1.0f};
        case MoveDirection::Down:
            return {0.0f, -1.0f};
    }
    return {0.0f, 0.0f};
}

}  // namespace

bool IsPartOf(const GameObject* object, const GameObject& control) {
    for (; object; object = object->parent())
        if (object == &control) return true;
    return false;
}

Rect ScreenRectOf(const GameObject& object) {
    const Canvas* canvas = RootCanvasOf(object);
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const Rect units = SpaceOf(object).Bounds();
    return {units.x * scale, units.y * scale, units.width * scale, units.height * scale};
}

std::vector<FocusCandidate> FocusCandidates(const std::vector<UiDrawItem>& items,
                                            const std::vector<GameObject*>& roots) {
    std::vector<FocusCandidate> out;
    for (size_t r = 0; r < roots.size(); ++r) {
        // Skipping keeps r as the index into roots, so a null or inactive root leaves a gap
        // instead of renumbering the later ones.
        if (!roots[r] || !roots[r]->activeInHierarchy()) continue;
        for (Selectable* control : roots[r]->GetComponentsInChildren<Selectable>()) {
            if (!control->IsInteractable()) continue;
            GameObject& object = *control->gameObject();
            // A control with two selectables (or under two roots) counts once.
            if (std::any_of(out.begin(), out.end(),
                            [&](const FocusCandidate& c) { return c.object == &object; }))
                continue;
            const Rect screen = ScreenRectOf(object);
            if (Reachable(items, object, screen))
                out.push_back({&object, screen, static_cast<int>(r)});
        }
    }
    return out;
}

const FocusCandidate* NearestInDirection(const Rect& from, MoveDirection direction,
                                         const std::vector<FocusCandidate>& candidates) {
    const Vec2 axis = DirectionVector(direction);
    const Vec2 side{axis.y, -axis.x};
    const FocusCandidate* best = nullptr;
    float bestCost = std::numeric_limits<float>::infinity();
    for (const FocusCandidate& c : candidates) {
        const Vec2 offset = c.screen.center() - from.center();
        const float along = glm::dot(offset, axis);
        // The focused control itself, if it is among the candidates, has offset zero and drops out
        // here too.
        if (along <= 0.5f) continue;  // behind, or level with the focus
        // A control 100 pixels right and 20 up costs 100 + 3 * 20 = 160, so one 150 pixels
        // straight to the right wins.
        const float cost = along + kSidewaysCost * std::fabs(glm::dot(offset, side));
        if (cost < bestCost) {
            bestCost = cost;
            best = &c;
        }
    }
    return best;
}

const FocusCandidate* FirstInReadingOrder(const std::vector<FocusCandidate>& candidates) {
    const FocusCandidate* best = nullptr;
    for (const FocusCandidate& c : candidates) {
        // Relies on the candidates being grouped by root, as FocusCandidates returns them; the
        // first entry fixes the root.
        if (best && c.root != best->root) break;
        // Rows first (top down), then left to right; a row is the height of the taller.
        const auto before = [](const FocusCandidate& a, const FocusCandidate& b) {
            // Heights 40 and 60 give 30: centres 25 apart vertically share a row, and x decides.
            const float rowTolerance = 0.5f * std::max(a.screen.height, b.screen.height);
            const float dy = a.screen.center().y - b.screen.center().y;
            if (std::fabs(dy) > rowTolerance) return dy > 0.0f;
            return a.screen.center().x < b.screen.center().x;
        };
        if (!best || before(c, *best)) best = &c;
    }
    return best;
}

}  // namespace engine
