#pragma once
// The road: a fixed ring of road pieces and roadside buildings built once and
// re-laid ahead of the car while the level runs, one tunnel per level at a
// random distance, the level colour's skins, and the bend values eased into
// the materials of everything it owns.

#include <memory>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/spline/spline.h"

namespace engine {
class GameObject;
}

namespace tempolane {

class RoadManager : public engine::ComponentOf<RoadManager> {
  public:
    static constexpr float kBendEpsilon = 0.00001f;

    engine::Ref<engine::GameObject> parent;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> road;
    std::vector<engine::Ref<engine::GameObject>> buildings;
    std::vector<std::shared_ptr<engine::Texture>> roadTextures;
    std::vector<std::shared_ptr<engine::Texture>> tunnelTextures;
    int buildingSize = 100;
    engine::Ref<engine::GameObject> tunnel;
    float roadSize = 100.0f;
    static constexpr int kMaxRoadCount = 200;  // pieces a template may ask for
    int roadCount = 20;
    std::vector<engine::Ref<engine::GameObject>> roads;
    std::vector<engine::Ref<engine::GameObject>> buildingNodes;
    float nowHorizontal = 0.0f;
    float nowVertical = 0.0f;
    float targetHorizontal = 0.0f;
    float targetVertical = 0.0f;
    int firstIndex = 0;
    int firstBuildingsIndex = 0;

    void Reset();
    void SetRoad(int index);
    void SetWindingHor(float horizontal) { targetHorizontal = horizontal; }
    void SetWindingVer(float vertical) { targetVertical = vertical; }
    void RefreshWinding();

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void Build();
    void PlaceTunnel();
    void LightBuildings(int index);
    // x of a building: right or left of the road, 1.5 to 2 building sizes out.
    float BuildingSide();
    void WriteBend(const char* name, float roadValue, float tunnelValue);
    void Stream();

    // The firstIndex values the pieces and buildings were last laid out for.
    int roadsLaidFor_ = -1;
    int buildingsLaidFor_ = -1;
};

// Moves one object along a spline, over and over.
class FollowCurveManager : public engine::ComponentOf<FollowCurveManager> {
  public:
    engine::Spline spline;
    engine::Ref<engine::GameObject> player;
    float distance = 0.0f;
    float speed = 100.0f;

    // "points" ([[x,y,z], ...]), "closed", "player" (path), "speed".
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    void Place();
};

}  // namespace tempolane
