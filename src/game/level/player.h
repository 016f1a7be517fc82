#pragma once
// The moving part of the level: drives the player object forward while the
// level runs, eases the camera from the side view into the chase view at the
// start, loads the chosen car, flashes it on hits and damage, recolours its
// trails and sends the colour-change sweep down the road.
//
// The player object is turned half a turn: its local -z is the road's forward
// direction (world +z).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event_text.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace tempolane {

struct LevelCommand;

class Player : public engine::ComponentOf<Player> {
  public:
    using CallBack = std::function<void()>;

    static constexpr float kCameraEase = 5.0f;
    static constexpr float kCameraArrived = 0.1f;
    static constexpr float kFlashTime = 0.1f;
    static constexpr float kTrailTime = 0.07f;
    static constexpr float kSweepDistance = 1000.0f;
    static constexpr float kSweepTime = 10.0f;

    engine::Ref<engine::GameObject> cameraNode;
    std::vector<engine::Ref<engine::ParticleSystem>> hitEffects;
    std::vector<std::shared_ptr<engine::Texture>> hitTextures;
    engine::Vec3 cameraStart{0.0f, 3.0f, 8.0f};
    engine::Vec3 cameraStartRotate{0.0f, 135.0f, 0.0f};
    engine::Vec3 cameraTarget{0.0f, 5.0f, 15.0f};
    engine::Vec3 cameraTargetRotate{8.0f, 180.0f, 0.0f};
    engine::Ref<engine::GameObject> speedLine;
    engine::Ref<engine::GameObject> carParent;
    engine::Ref<engine::GameObject> changeColorEffect;
    std::vector<std::shared_ptr<engine::Texture>> changeColorTextures;
    std::shared_ptr<engine::Material> normalCar;
    std::shared_ptr<engine::Material> outLightCar;
    CallBack call;
    bool isStartAnimation = false;
    // Copies of the colour-change sweep, made at set-up and shown again by
    // each gate, so a gate copies no objects or materials in its frame.
    std::vector<engine::Ref<engine::GameObject>> changeEffects;

    void Reset();
    void SetCar(int index);
    // Makes sweeps until `count` can run at once (the most gates the chart
    // has within one sweep's run), each with its own material already.
    void PrepareSweeps(size_t count);
    // Sends a prepared sweep down the road; with none idle, the oldest restarts.
    void ShowChangeColorEffect(int id);
    size_t sweepsRunning() const;
    void SetWindingHor(float value);
    void StartAnimation(CallBack callBack);
    void AnimationFinished();

    // The car model put under the mount (unless it is on its way out), or null.
    engine::GameObject* CurrentCar() const;

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void OnCommand(const LevelCommand& command);
    void Flash(engine::Color rim);
    void Burst();
    void ShowTrails(bool shown);
    // Moves each running sweep down the road and hides it at the end of its run.
    void RunSweeps(float dt);
    // An idle sweep, else the one furthest into its run; null without a sweep.
    size_t NextSweep();
    // Colours the car's trails; `shape` also sets their gradient, width and length.
    void PaintTrails(engine::GameObject& car, const engine::Color& color, bool shape);
    engine::Renderer* CarBody() const;

    // The materials a flash swaps the car's body between, with its paint.
    struct FlashSkins {
        engine::Ref<engine::Renderer> body;
        std::optional<engine::Color> paint;
        std::shared_ptr<engine::Material> lit;
        std::shared_ptr<engine::Material> normal;
    };
    const FlashSkins& SkinsFor(engine::Renderer& body, const std::optional<engine::Color>& paint);
    // The skins for the body with its paint now, made when the car is put in.
    const FlashSkins& PrepareFlash(engine::Renderer& body);
    FlashSkins flashSkins_;
    std::vector<float> sweepAge_;  // seconds each of changeEffects has run

    uint64_t carRequest_ = 0;
    engine::Ref<engine::GameObject> car_;
};

}  // namespace tempolane
