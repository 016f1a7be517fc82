/*
 * Works out where a UI object sits by climbing its parents to the root canvas and then placing
 * each object inside its parent's rectangle with ChildSpace. The resulting UiSpace is computed
 * afresh on each call, so a change of anchors or transforms shows at the next query. The setters
 * run the layout formula backwards, changing only anchoredPosition and sizeDelta. The hit tests
 * take a screen point to canvas units and then to local ones.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

struct Layout {
    Vec2 anchorMin{0.0f}, anchorMax{1.0f}, pivot{0.5f}, anchoredPosition{0.0f}, sizeDelta{0.0f};
};

Layout LayoutOf(const GameObject& object) {
    const auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return {};  // fills the parent
    return {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta};
}

bool IsRootCanvas(const GameObject& object) {
    if (!object.GetComponent<Canvas>()) return false;
    return !object.parent() || !RootCanvasOf(*object.parent());
}

UiSpace RootCanvasSpace(const GameObject& object) {
    // Needs a Canvas on the object, so callers check IsRootCanvas first. The local origin is the
    // lower-left corner here, not the pivot.
    const Vec2 size = object.GetComponent<Canvas>()->size();
    return {glm::mat4(1.0f), Rect{0.0f, 0.0f, size.x, size.y}};
}

}  // namespace

Vec2 UiSpace::ToCanvas(Vec2 local) const {
    Vec4 p = toCanvas * Vec4(local, 0.0f, 1.0f);
    return {p.x, p.y};
}

std::optional<Vec2> UiSpace::ToLocal(Vec2 canvasPoint) const {
    // Solve for (u, v) on the plane z = 0: only the x and y rows matter.
    const float a = toCanvas[0][0], b = toCanvas[1][0];
    const float c = toCanvas[0][1], d = toCanvas[1][1];
    // Inverts the 2x2 part by Cramer's rule. With a scale of 2 and an offset of (10, 0), canvas
    // (14, 6) gives r = (4, 6), det = 4 and local (2, 3).
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const Vec2 r = canvasPoint - Vec2(toCanvas[3][0], toCanvas[3][1]);
    return Vec2((d * r.x - b * r.y) / det, (a * r.y - c * r.x) / det);
}

std::array<Vec2, 4> UiSpace::Corners() const {
    return {ToCanvas({rect.xMin(), rect.yMin()}), ToCanvas({rect.xMin(), rect.yMax()}),
            ToCanvas({rect.xMax(), rect.yMax()}), ToCanvas({rect.xMax(), rect.yMin()})};
}

Rect UiSpace::Bounds() const {
    auto corners = Corners();
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::FromMinMax(lo, hi);
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* canvas = o->GetComponent<Canvas>()) found = canvas;
    return found;
}

UiSpace ChildSpace(const UiSpace& parent, const GameObject& child) {
    if (IsRootCanvas(child)) return RootCanvasSpace(child);
    const Layout l = LayoutOf(child);
    const Vec2 parentSize = parent.rect.size();
    // A parent 400 wide with anchors 0 to 1 and sizeDelta -20 gives 380; with pivot 0.5 the
    // rectangle then runs from -190 to 190.
    const Vec2 size = parentSize * (l.anchorMax - l.anchorMin) + l.sizeDelta;
    const Vec2 anchorRef =
        parent.rect.min() + parentSize * (l.anchorMin + (l.anchorMax - l.anchorMin) * l.pivot);
    const Transform& t = child.transform();
    glm::mat4 local = glm::translate(
        glm::mat4(1.0f), Vec3(anchorRef + l.anchoredPosition, 0.0f) + t.localPosition());
    // Applied to a point, the order is scale, rotation, then translation, so the object turns and
    // scales about its pivot, the local origin.
    local = local * glm::mat4_cast(t.localRotation());
    local = glm::scale(local, t.localScale());
    return {parent.toCanvas * local,
            Rect{-l.pivot.x * size.x, -l.pivot.y * size.y, size.x, size.y}};
}

UiSpace SpaceOf(const GameObject& object) {
    if (IsRootCanvas(object)) return RootCanvasSpace(object);
    const GameObject* parent = object.parent();
    // A top-level object outside any canvas lays out in an empty parent.
    return ChildSpace(parent ? SpaceOf(*parent) : UiSpace{}, object);
}

Rect RectTransform::rect() const {
    return SpaceOf(*gameObject()).rect;
}

UiSpace RectTransform::space() const {
    return SpaceOf(*gameObject());
}

Vec2 RectTransform::ParentSize() const {
    const GameObject* parent = gameObject()->parent();
    return parent ? SpaceOf(*parent).rect.size() : Vec2(0.0f);
}

void RectTransform::SetOffsetMin(Vec2 offset) {
    // With pivot 0.5, sizeDelta 100 and position 0, moving the lower edge from -50 to -30 gives
    // sizeDelta 80 and position 10, so the upper edge stays at 50.
    Vec2 delta = offset - offsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (Vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    Vec2 delta = offset - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

void RectTransform::SetSize(Vec2 size) {
    sizeDelta = size - ParentSize() * (anchorMax - anchorMin);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    sizeDelta[i] = size - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
}

Vec2 RectTransform::position() const {
    return space().ToCanvas(Vec2(0.0f));
}

void RectTransform::SetPosition(Vec2 canvasPoint) {
    const GameObject* parent = gameObject()->parent();
    const UiSpace parentSpace = parent ? SpaceOf(*parent) : UiSpace{};
    // The pivot sits at anchorRef + anchoredPosition + localPosition in the
    // parent's units, so the difference there is what anchoredPosition must change by.
    if (auto target = parentSpace.ToLocal(canvasPoint)) {
        // The current point already includes localPosition, so the target is met without touching
        // it. With a parent squashed flat there is no answer and the object stays put.
        auto current = parentSpace.ToLocal(position());
        if (current) anchoredPosition += *target - *current;
    }
}

std::optional<Vec2> RectTransform::ScreenToLocal(Vec2 screenPosition) const {
    const Canvas* canvas = RootCanvasOf(*gameObject());
    const Vec2 canvasPoint = canvas ? canvas->ScreenToCanvas(screenPosition) : screenPosition;
    return space().ToLocal(canvasPoint);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPosition) const {
    auto local = ScreenToLocal(screenPosition);
    // Tested in local units, so a turned object is hit by its real shape and not its bounding box;
    // one squashed flat is never hit.
    return local && rect().Contains(*local);
}

void RectTransform::Describe(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
    // SetSize uses the anchors and the parent's size at that moment and overwrites sizeDelta,
    // hence its place at the end.
    v.Given("size", size(), [this](Vec2 size) { SetSize(size); });
}

}  // namespace engine
