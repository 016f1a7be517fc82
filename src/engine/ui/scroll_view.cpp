/*
 * Moves a content rectangle behind a viewport. The drag handlers place the content from the
 * finger's travel; LateUpdate then either samples the speed of that drag or lets Coast carry the
 * content on, and finally reports the normalized position. Measured puts both boxes in the units
 * of the content's parent, which anchoredPosition uses too, so distances between them can be added
 * straight to the position. Offset gives the way back into range, and the velocity in motion_
 * links drag, coasting and spring-back.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"

namespace engine {
namespace {

constexpr float kEpsilon = 1e-3f;
// Speeds below this (units a second) count as stopped.
constexpr float kStopSpeed = 1.0f;
// How stiff the stretch past an end feels: pulling one viewport past the end
// moves the content a third of a viewport.
constexpr float kStretch = 0.5f;

// Bounding box of a rectangle's corners, taken into another object's units.
std::optional<std::pair<Vec2, Vec2>> BoxIn(const UiSpace& target, const UiSpace& source) {
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec2& corner : source.Corners()) {
        auto local = target.ToLocal(corner);
        if (!local) return std::nullopt;
        lo = glm::min(lo, *local);
        hi = glm::max(hi, *local);
    }
    return std::make_pair(lo, hi);
}

// The resisted distance for pulling `over` units past an end: it grows ever
// slower and never reaches a whole viewport.
float Stretch(float over, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // With viewSize 300, over = 600 gives 300 * (1 - 1 / 2) = 150. The sign is put back afterwards
    // because the formula works on the absolute distance.
    const float resisted = viewSize * (1.0f - 1.0f / (std::abs(over) * kStretch / viewSize + 1.0f));
    return over < 0.0f ? -resisted : resisted;
}

// A critically damped spring towards `target`, reaching it in about
// `smoothTime` seconds without overshooting; `velocity` carries over frames.
float Spring(float current, float target, float& velocity, float smoothTime, float dt) {
    const float omega = 2.0f / std::max(smoothTime, 1e-4f);
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 however long the frame is, so a slow frame
    // cannot make the spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float next = target + (change + temp) * decay;
    // True when the step has crossed the target: from 0 towards 10, a next of 10.4 becomes 10 and
    // the velocity is dropped, so it does not swing back.
    if ((target - current > 0.0f) == (next > target)) {
        next = target;
        velocity = 0.0f;
    }
    return next;
}

}  // namespace

std::optional<ScrollView::Measure> ScrollView::Measured() const {
    RectTransform* c = content.get();
    const GameObject* parent = c ? c->gameObject()->parent() : nullptr;
    if (!parent) {
        if (!warnedNoContent_) {
            warnedNoContent_ = true;
            Log::Warning(ui_detail::Describe("ScrollView", *this) +
                         (c ? ": the content has no parent" : ": no content is set") +
                         "; it cannot scroll");
        }
        return std::nullopt;
    }
    const GameObject& viewObject = viewport ? *viewport->gameObject() : *gameObject();
    const UiSpace parentSpace = SpaceOf(*parent);
    auto view = BoxIn(parentSpace, SpaceOf(viewObject));
    auto box = BoxIn(parentSpace, ChildSpace(parentSpace, *c->gameObject()));
    if (!view || !box) return std::nullopt;
    Measure m{{view->first, view->second}, {box->first, box->second}};
    // Content smaller than the view counts as view-sized, grown about its pivot,
    // so a short list rests against the edge its pivot names.
    for (int a = 0; a < 2; ++a) {
        // A view 300 high with content 100 high and pivot 1 misses 200: min drops by 200 and max
        // stays, so the list hangs from the top.
        const float missing = m.view.size()[a] - m.content.size()[a];
        if (missing <= 0.0f) continue;
        m.content.min[a] -= missing * c->pivot[a];
        m.content.max[a] += missing * (1.0f - c->pivot[a]);
    }
    return m;
}

Vec2 ScrollView::Offset(const Measure& m, Vec2 delta) const {
    Vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    for (int a = 0; a < 2; ++a) {
        if (!Moves(a)) continue;
        const float lo = m.content.min[a] + delta[a];
        const float hi = m.content.max[a] + delta[a];
        // Both cases cannot hold together, as Measured made the content at least view-sized. With
        // a view 0 to 300 and content -700 to 300, a delta of -50 puts the top at 250 and returns
        // 50.
        if (hi < m.view.max[a])
            offset[a] = m.view.max[a] - hi;
        else if (lo > m.view.min[a])
            offset[a] = m.view.min[a] - lo;
    }
    return offset;
}

Vec2 ScrollView::contentPosition() const {
    return content ? content->anchoredPosition : Vec2(0.0f);
}

void ScrollView::SetContentPosition(Vec2 position) {
    if (RectTransform* c = content.get()) {
        if (!horizontal) position.x = c->anchoredPosition.x;
        if (!vertical) position.y = c->anchoredPosition.y;
        c->anchoredPosition = position;
    }
}

bool ScrollView::Reveal(MoveDirection direction, float distance) {
    const int a = direction == MoveDirection::Left || direction == MoveDirection::Right ? 0 : 1;
    const auto m = Measured();
    if (!Moves(a) || !m || distance <= 0.0f) return false;
    // Showing more below or to the left moves the content up or to the right.
    const bool towardsMin = direction == MoveDirection::Down || direction == MoveDirection::Left;
    // How much is still hidden that way. With a view 0 to 300 and content -700 to 300, Down has
    // 700 left and Up has 0, so Up returns false.
    const float room = towardsMin ? m->view.min[a] - m->content.min[a]
                                  : m->content.max[a] - m->view.max[a];
    if (room <= kEpsilon) return false;
    Vec2 position = contentPosition();
    const float step = std::min(distance, room);
    position[a] += towardsMin ? step : -step;
    // Otherwise leftover speed would carry the content beyond this step.
    StopMovement();
    SetContentPosition(position);
    return true;
}

Vec2 ScrollView::normalizedPosition() const {
    auto m = Measured();
    if (!m) return {0.0f, 1.0f};
    Vec2 out(0.0f, 1.0f);  // what a content that fits shows: the left and the top
    for (int a = 0; a < 2; ++a) {
        const float hidden = m->content.size()[a] - m->view.size()[a];
        // Not clamped, so it leaves 0..1 while the content is stretched past an end. With 700
        // hidden, a content min 700 below the view's gives 1 and an equal one gives 0.
        if (hidden > kEpsilon) out[a] = (m->view.min[a] - m->content.min[a]) / hidden;
    }
    return out;
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
    auto m = Measured();
    if (!m) return;
    Vec2 target = contentPosition();
    for (int a = 0; a < 2; ++a) {
        const float hidden = m->content.size()[a] - m->view.size()[a];
        if (hidden <= kEpsilon) continue;
        // The inverse of normalizedPosition: for 0.5 with 700 hidden, the content's min must lie
        // 350 below the view's. Velocity is left alone, so coasting goes on from there.
        const float wantedMin = m->view.min[a] - position[a] * hidden;
        target[a] += wantedMin - m->content.min[a];
    }
    SetContentPosition(target);
}

void ScrollView::SetVerticalNormalizedPosition(float position) {
    SetNormalizedPosition({horizontalNormalizedPosition(), position});
}

void ScrollView::SetHorizontalNormalizedPosition(float position) {
    SetNormalizedPosition({position, verticalNormalizedPosition()});
}

// Uses the parent's units because the parent stays still while the content moves; in the content's
// own units the drag would chase itself.
std::optional<Vec2> ScrollView::PointerInContentParent(Vec2 screenPosition) const {
    const GameObject* parent = content ? content->gameObject()->parent() : nullptr;
    if (!parent) return std::nullopt;
    const Canvas* canvas = RootCanvasOf(*parent);
    const Vec2 point = canvas ? canvas->ScreenToCanvas(screenPosition) : screenPosition;
    return SpaceOf(*parent).ToLocal(point);
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&) {
    // A finger on the list catches it.
    motion_->velocity = Vec2(0.0f);
}

void ScrollView::OnBeginDrag(PointerEventData& data) {
    if (motion_->dragPointer || !isActiveAndEnabled()) return;
    auto start = PointerInContentParent(data.position);
    if (!start) return;
    motion_->dragPointer = data.pointerId;
    motion_->pointerStart = *start;
    motion_->contentStart = contentPosition();
}

void ScrollView::OnDrag(PointerEventData& data) {
    if (motion_->dragPointer != data.pointerId) return;
    auto pointer = PointerInContentParent(data.position);
    auto m = Measured();
    if (!pointer || !m) return;
    // Counted from the start of the drag and not from the last event, so the stretch applied below
    // does not build up from one event to the next.
    Vec2 position = motion_->contentStart + (*pointer - motion_->pointerStart);
    if (!horizontal) position.x = contentPosition().x;
    if (!vertical) position.y = contentPosition().y;
    const Vec2 offset = Offset(*m, position - contentPosition());
    if (movementType == MovementType::Elastic) {
        // position + offset is the end itself, and Stretch adds the resisted part: a pull 300 past
        // the end of a 300 view has offset -300 and shows 100 past it.
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f)
                position[a] += offset[a] + Stretch(-offset[a], m->view.size()[a]);
    } else {
        position += offset;
    }
    SetContentPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData& data) {
    // Velocity is kept: it is the flick that Coast takes up in the next LateUpdate.
    if (motion_->dragPointer == data.pointerId) motion_->dragPointer.reset();
}

void ScrollView::OnDisable() {
    motion_->dragPointer.reset();
    motion_->velocity = Vec2(0.0f);
}

void ScrollView::Coast(float dt) {
    auto m = Measured();
    if (!m) return;
    const Vec2 position = contentPosition();
    const Vec2 offset = Offset(*m, Vec2(0.0f));
    Vec2 next = position;
    for (int a = 0; a < 2; ++a) {
        if (!Moves(a)) continue;
        if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
            const float rest = position[a] + offset[a];
            next[a] = Spring(position[a], rest, motion_->velocity[a], elasticity, dt);
            if (std::abs(next[a] - rest) < kEpsilon) {
                next[a] = rest;  // the spring only nears its rest: land on it
                motion_->velocity[a] = 0.0f;
            }
        } else if (inertia) {
            // Raised to dt, so the slowdown does not depend on the frame rate: at 0.135 a speed of
            // 1000 is about 367 after half a second.
            motion_->velocity[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
            if (std::abs(motion_->velocity[a]) < kStopSpeed) motion_->velocity[a] = 0.0f;
            next[a] += motion_->velocity[a] * dt;
        } else {
            motion_->velocity[a] = 0.0f;
        }
    }
    if (movementType == MovementType::Clamped) {
        // Checked after the move, so a fast flick that would jump past the end lands on it and
        // stops.
        const Vec2 back = Offset(*m, next - position);
        for (int a = 0; a < 2; ++a) {
            if (back[a] == 0.0f) continue;
            next[a] += back[a];
            motion_->velocity[a] = 0.0f;
        }
    }
    if (next != position) SetContentPosition(next);
}

void ScrollView::LateUpdate(float) {
    if (!content) return;
    const Time* time = scene().Get<Time>();
    const float dt = time ? time->unscaledDeltaTime() : 0.0f;
    if (dt > 0.0f) {
        if (!motion_->dragPointer) {
            Coast(dt);
        } else if (inertia) {
            // The speed of the finger, smoothed over about a tenth of a second.
            const Vec2 speed = (contentPosition() - motion_->previousPosition) / dt;
            // For a frame of 0.1 s this is about 0.63, for 0.016 s about 0.15, so one short jerky
            // frame cannot set the flick alone.
            const float follow = 1.0f - std::exp(-dt / 0.1f);
            motion_->velocity += (speed - motion_->velocity) * follow;
        }
    }
    // Updated in frames without a drag too, so that a new drag measures one frame's movement and
    // not a jump from the last drag.
    motion_->previousPosition = contentPosition();
    Report();
}

void ScrollView::Report() {
    const Vec2 now = normalizedPosition();
    if (motion_->reported && *motion_->reported == now) return;
    // The first reading only sets the baseline: listeners are not called for it.
    const bool first = !motion_->reported;
    motion_->reported = now;
    if (!first) onValueChanged(now);
}

void ScrollView::Describe(FieldVisitor& v) {
    static constexpr std::pair<std::string_view, MovementType> kTypes[] = {
        {"Unrestricted", MovementType::Unrestricted},
        {"Elastic", MovementType::Elastic},
        {"Clamped", MovementType::Clamped}};
    v.Ref("content", content);
    v.Ref("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Enum("movementType", movementType, kTypes);
    // Taken unchecked: Spring puts a floor under elasticity and Coast clamps decelerationRate to
    // 0..1.
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
}

}  // namespace engine
