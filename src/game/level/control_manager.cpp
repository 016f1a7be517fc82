#include "game/level/control_manager.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "core/global.h"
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
    Global& global = Global::Instance();
    if (global.isPause) return;
    if (global.isNewGame) {
        command::Send(command::kGameStart);
        global.isNewGame = false;
    }
    if (!global.isGaming) return;
    if (const engine::Vec2* touch = TouchZero()) fingerDownPosition = *touch;
}

void ControlManager::OnTouchMove() {
    Global& global = Global::Instance();
    if (!global.isGaming || global.isPause) return;
    const engine::Vec2* touch = TouchZero();
    if (!touch) return;
    if (glm::dot(fingerDownPosition, fingerDownPosition) < 1e-10f) fingerDownPosition = *touch;
    fingerUpPosition = *touch;
    float d = (touch->x - fingerDownPosition.x) / kPixelsPerUnit;
    if (d == 0.0f) return;
    objectNowPosition.x =
        std::clamp(objectNowPosition.x + d * moveSpeed, objectStartPosition.x - moveRange,
                   objectStartPosition.x + moveRange);
    fingerDownPosition = *touch;
    command::Send(command::kPlayerMove, objectNowPosition.x);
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

void TouchSurface::Update(float) {
    ControlManager* target = control.get();
    const auto& touches = level::Touches(*this).touches();
    if (!target || touches.empty()) return;
    switch (touches.front().phase) {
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
