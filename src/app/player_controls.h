#pragma once
// Keys and a game controller play the level through the same touch and
// command paths as a finger. Held left/right, A/D, the d-pad or the left stick
// press a virtual finger and drag it steadily sideways, so the ControlManager
// steers the car at kSteerSpeed road units a second (the stick scales it by
// how far it leans past its dead zone). Space, Enter or the controller's A tap
// to start; Start presses the HUD's pause button (Esc and B pause through the
// views' back action) and, on the pause screen, continues the level; at the
// end of a level with no result screen, a start key or a tap plays it again.

#include <memory>

#include "engine/device/device.h"
#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"

namespace tempolane {

class PlayerControls final : public engine::TouchSource {
  public:
    // What a chart asks of the player at most, so every chart can be played on keys.
    static constexpr float kSteerSpeed = 12.0f;
    static constexpr float kStickDeadZone = 0.25f;
    // Clear of the mouse (0) and of real touches (1 up).
    static constexpr int kVirtualFinger = 1000;

    PlayerControls(const engine::KeyInput& keys, const engine::Device& device)
        : keys_(keys), device_(device) {}

    void Pump(double time, engine::TouchInput& input) override;

    // Taps to start as soon as the level waits for it (a screenshot without autoplay).
    void StartWhenReady() { startWhenReady_ = true; }
    // The result screen stand-in: the next start key or tap plays the level again.
    void WaitToRestart() { waitingToRestart_ = true; }

  private:
    // -1 (left) to 1 (right): keys, d-pad and stick together.
    float Steering() const;
    bool StartPressed() const;
    bool PausePressed() const;
    void Steer(float direction, float dt, engine::TouchInput& input);
    void Lift(engine::TouchInput& input);
    engine::Vec2 Home() const;

    const engine::KeyInput& keys_;
    const engine::Device& device_;
    double lastTime_ = -1.0;
    bool fingerDown_ = false;
    engine::Vec2 finger_{0.0f};
    bool startWhenReady_ = false;
    bool waitingToRestart_ = false;
};

// Until the game has a result screen, a finished level logs its result and waits
// on `controls` to be played again.
void InstallResultStandIn(const std::shared_ptr<PlayerControls>& controls);

}  // namespace tempolane
