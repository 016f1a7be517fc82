#include "app/player_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "core/global.h"
#include "game/level/control_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "game/level/player.h"
#include "ui/views/game_view.h"

namespace tempolane {

namespace {

using engine::Key;
using engine::PadButton;

// Caps the time one frame may steer for, in seconds. After a long stall the finger moves by at
// most 12 * 0.1 = 1.2 road units instead of jumping across the road.
constexpr double kLongestFrame = 0.1;

// Rescales the lean past the dead zone to 0..1 and puts the sign back, so steering starts from
// zero at the zone's edge: a lean of 0.625 gives (0.625 - 0.25) / 0.75 = 0.5.
float StickDirection(float x) {
    const float lean = std::fabs(x);
    if (lean <= PlayerControls::kStickDeadZone) return 0.0f;
    const float scaled =
        (lean - PlayerControls::kStickDeadZone) / (1.0f - PlayerControls::kStickDeadZone);
    return std::copysign(std::min(scaled, 1.0f), x);
}

bool AnyTouchBegan(const engine::TouchInput& input) {
    return std::any_of(input.touches().begin(), input.touches().end(),
                       [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Began; });
}

}  // namespace

// Left and right held together cancel out. The clamp keeps a key and the stick pushed the same way
// from steering faster than either alone.
float PlayerControls::Steering() const {
    float direction = 0.0f;
    if (keys_.held(Key::Left) || keys_.held(Key::A) || keys_.held(PadButton::DpadLeft))
        direction -= 1.0f;
    if (keys_.held(Key::Right) || keys_.held(Key::D) || keys_.held(PadButton::DpadRight))
        direction += 1.0f;
    return std::clamp(direction + StickDirection(keys_.stickX()), -1.0f, 1.0f);
}

bool PlayerControls::StartPressed() const {
    return keys_.pressed(Key::Space) || keys_.pressed(Key::Enter) || keys_.pressed(PadButton::A);
}

// Esc and B go back through the views (the HUD pauses); Start is the pad's own pause.
bool PlayerControls::PausePressed() const {
    return keys_.pressed(PadButton::Start);
}

engine::Vec2 PlayerControls::Home() const {
    // Low in the middle of the road, under the HUD's buttons.
    const engine::Vec2 screen = device_.screenSize();
    return {screen.x * 0.5f, screen.y * 0.3f};
}

// Releases the finger where it last was. Does nothing when it is already up, so callers need not
// check first.
void PlayerControls::Lift(engine::TouchInput& input) {
    if (!fingerDown_) return;
    input.Release(kVirtualFinger, finger_);
    fingerDown_ = false;
}

void PlayerControls::Steer(float direction, float dt, engine::TouchInput& input) {
    GameManager* level = GameManager::instance();
    ControlManager* control = level ? level->control.get() : nullptr;
    if (!control || direction == 0.0f) {
        Lift(input);
        return;
    }
    if (!fingerDown_) {
        // The first frame only puts the finger down; the drag starts with the next.
        finger_ = Home();
        input.Press(kVirtualFinger, finger_);
        fingerDown_ = true;
        return;
    }
    // Converts road units to finger pixels by undoing the control's own moveSpeed, so the car's
    // speed does not depend on that setting. The lower bound avoids a division by zero.
    const float unitsToPixels =
        ControlManager::kPixelsPerUnit / std::max(control->moveSpeed, 1e-3f);
    finger_.x += direction * kSteerSpeed * dt * unitsToPixels;
    input.MoveTo(kVirtualFinger, finger_);
}

void PlayerControls::Pump(double time, engine::TouchInput& input) {
    // lastTime_ starts negative, so the first call gets a step of 0. A clock that runs backwards
    // also gives 0.
    const double dt = lastTime_ < 0.0 ? 0.0 : std::clamp(time - lastTime_, 0.0, kLongestFrame);
    lastTime_ = time;
    GameManager* level = GameManager::instance();
    if (!level || !level->gameObject()->activeInHierarchy()) {
        Lift(input);
        return;
    }
    Global& global = Global::Instance();
    // While waiting, nothing below runs, so the same key press cannot also tap to start or pause.
    if (waitingToRestart_) {
        if (StartPressed() || AnyTouchBegan(input)) {
            waitingToRestart_ = false;
            command::Send(Command::Restart);
        }
        return;
    }
    // The pad's Start goes on with a level paused by the pause screen, as it paused it.
    if (PausePressed() && global.isPause && !global.isGameOver) {
        command::Send(Command::Continue);
        return;
    }
    if (PausePressed() && global.isGaming && !global.isPause) {
        // The finger goes up before the pause, so no drag is left held while the level stands
        // still.
        Lift(input);
        const auto& hud = LevelScreens::Instance().hud;
        if (auto* view = dynamic_cast<GameView*>(hud ? hud() : nullptr)) view->OnPause();
        return;
    }
    const bool startNow = StartPressed() || startWhenReady_;
    // A tap before the car is on the road would start a level without it.
    const bool ready = level->player && level->player->CurrentCar();
    // startWhenReady_ stays set until all of this holds, so a start asked for early is kept. The
    // tap uses the steering finger's id, hence the test that it is not already down.
    if (startNow && ready && global.isNewGame && !global.isPause && !fingerDown_) {
        startWhenReady_ = false;
        // A tap: TouchInput holds the release back a frame, so the press is seen first.
        input.Press(kVirtualFinger, Home());
        input.Release(kVirtualFinger, Home());
        return;
    }
    if (!global.isGaming || global.isPause) {
        Lift(input);
        return;
    }
    Steer(Steering(), static_cast<float>(dt), input);
}

void InstallResultStandIn(const std::shared_ptr<PlayerControls>& controls) {
    LevelScreens& screens = LevelScreens::Instance();
    // A result screen that is already installed is kept.
    if (screens.showResult) return;
    // The callback holds the controls weakly: it does not keep them alive, and once they are gone
    // it only logs.
    screens.showResult = [weak = std::weak_ptr<PlayerControls>(controls)](
                             bool isWin, int score, int cur, int total, int coin) {
        engine::Log::Info(std::string(isWin ? "level won" : "level lost") + ": score " +
                          std::to_string(score) + ", " + std::to_string(cur) + "/" +
                          std::to_string(total) + ", coins " + std::to_string(coin) +
                          "; Space, Enter, A or a tap plays it again");
        if (auto held = weak.lock()) held->WaitToRestart();
    };
}

}  // namespace tempolane
