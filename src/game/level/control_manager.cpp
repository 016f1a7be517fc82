#include "game/level/control_manager.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_services.h"

namespace tempolane {

void ControlManager::Describe(engine::FieldVisitor& v) {
    v.Field("moveSpeed", moveSpeed);
    v.Field("moveRange", moveRange);
}

const engine::Vec2* ControlManager::TouchZero() const {
    const auto& touches = level::Touches(*this).touches();
    return touches.empty() ? nullptr : &touches.front().position;
}

void ControlManager::OnTouchBegin() {
    const Global& global = Global::Instance();
    // The drag is measured from where the finger went down, also when that
    // touch starts the level: the first running frame steers by all of its
    // drag, however long the frame.
    if (const engine::Vec2* touch = TouchZero()) fingerDownPosition = *touch;
    if (global.isPause) return;
    // The level controller leaves the waiting phase, which clears isNewGame.
    if (global.isNewGame) command::Send(Command::GameStart);
}

void ControlManager::OnTouchMove() {
    const engine::Vec2* touch = TouchZero();
    if (!touch) return;
    if (glm::dot(fingerDownPosition, fingerDownPosition) < 1e-10f) fingerDownPosition = *touch;
    float d = (touch->x - fingerDownPosition.x) / kPixelsPerUnit;
    // Outside running frames the finger is followed but does not steer, so a
    // drag made before the level runs or while it is paused moves nothing,
    // then or later.
    fingerDownPosition = *touch;
    const GameManager* level = GameManager::instance();
    if (!level || !level->RunsThisStep()) return;
    fingerUpPosition = *touch;
    if (d == 0.0f) return;
    objectNowPosition.x =
        std::clamp(objectNowPosition.x + d * moveSpeed, objectStartPosition.x - moveRange,
                   objectStartPosition.x + moveRange);
    command::Send(Command::PlayerMove, objectNowPosition.x);
}

void ControlManager::OnTouchEnd() {
    fingerDownPosition = engine::Vec2(0.0f);
}

void ControlManager::Reset() {
    fingerDownPosition = engine::Vec2(0.0f);
}

void ControlManager::ResetLevel() {
    Reset();
    objectNowPosition = objectStartPosition;
}

void TouchSurface::Describe(engine::FieldVisitor& v) {
    v.Ref("control", control);
}

// What the UI's event system presses under this touch: a button, a slider.
bool TouchSurface::TakenByUi(const engine::Touch& touch) {
    engine::EventSystem* ui = engine::EventSystem::current(scene());
    if (!ui) return false;
    const std::vector<engine::RaycastResult> hits = ui->RaycastAll(touch.position);
    if (hits.empty()) return false;
    engine::GameObject* hit = hits.front().object();
    using engine::ExecuteEvents;
    return ExecuteEvents::GetEventHandler<engine::IPointerDownHandler>(hit) ||
           ExecuteEvents::GetEventHandler<engine::IPointerClickHandler>(hit) ||
           ExecuteEvents::GetEventHandler<engine::IDragHandler>(hit);
}

void TouchSurface::Update(float) {
    ControlManager* target = control.get();
    const auto& touches = level::Touches(*this).touches();
    if (!target || touches.empty()) return;
    const engine::Touch& touch = touches.front();
    // A finger that went down on the UI stays the UI's until it lifts.
    if (touch.phase == engine::TouchPhase::Began) uiFinger_ = TakenByUi(touch);
    if (uiFinger_) {
        if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)
            uiFinger_ = false;
        return;
    }
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            target->OnTouchBegin();
            break;
        case engine::TouchPhase::Moved:
            target->OnTouchMove();
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            target->OnTouchEnd();
            break;
        case engine::TouchPhase::Stationary:
            break;
    }
}

}  // namespace tempolane
