/*
 * Builds a fixed set of road pieces with a building for each, then keeps them around the car by
 * moving the rearmost one to the front. The order of `roads` and `buildingNodes` is the order
 * along the road: each place follows from the entry's position in the list plus firstIndex or
 * firstBuildingsIndex. Update eases the bend into the materials at all times but streams only
 * while the level runs. A second component moves an object along a spline, starting over at its
 * end.
 */
#include "game/level/road_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "core/global.h"
#include "game/level/level_services.h"
#include "game/level/mesh_walk.h"
#include "game/level/template_lists.h"

namespace tempolane {

namespace {

// Leaves x and y alone, so a building keeps its side and height when Stream lays the row out
// again.
void SetZ(engine::GameObject& object, float z) {
    engine::Vec3 p = object.transform().position();
    p.z = z;
    object.transform().SetPosition(p);
}

std::shared_ptr<engine::Texture> At(const std::vector<std::shared_ptr<engine::Texture>>& list,
                                    int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : nullptr;
}

}  // namespace

void RoadManager::Describe(engine::FieldVisitor& v) {
    v.Ref("parent", parent);
    v.Ref("player", player);
    v.Ref("road", road);
    v.RefsFound("buildings", buildings);
    v.List("roadTextures", roadTextures, level::CatalogTexture{*this});
    v.List("tunnelTextures", tunnelTextures, level::CatalogTexture{*this});
    v.Field("buildingSize", buildingSize);
    v.Ref("tunnel", tunnel);
    v.Field("roadSize", roadSize);
    // Build makes this many copies of the road piece, so the cap bounds how many objects a level
    // file can ask for.
    v.Capped("roadCount", roadCount, kMaxRoadCount);
    v.Kept(roads);
    v.Kept(buildingNodes);
}

void RoadManager::Awake() {
    Build();
}

void RoadManager::Build() {
    engine::GameObject* holder = parent.get();
    engine::GameObject* piece = road.get();
    if (!holder || !piece) {
        engine::Log::Warning("RoadManager: no road piece or parent; the road is not built");
        return;
    }
    engine::Random& dice = level::Dice(*this);
    int previous = -1;
    for (int i = 0; i < roadCount; ++i) {
        engine::GameObject* copy = scene().Instantiate(*piece, holder);
        copy->SetActive(true);
        // The row starts two pieces behind the origin: with a roadSize of 100 the pieces stand at
        // -200, -100, 0, 100 and so on.
        copy->transform().SetPosition({0.0f, 0.0f, roadSize * i - 2.0f * roadSize});
        roads.emplace_back(copy);
        if (buildings.empty()) continue;
        const int count = static_cast<int>(buildings.size());
        // Rolled again until it differs from the building before, so neighbours are not alike. The
        // count check matters: with a single template the loop would never end.
        int pick = dice.Range(0, count - 1);
        while (count > 1 && pick == previous) pick = dice.Range(0, count - 1);
        previous = pick;
        engine::GameObject* building = scene().Instantiate(*buildings[pick].get(), holder);
        // Hidden for now, as it has no place beside the road yet; Reset or Stream shows it.
        building->SetActive(false);
        building->transform().SetEulerAngles({0.0f, 90.0f * dice.Range(0, 3), 0.0f});
        buildingNodes.emplace_back(building);
    }
    PlaceTunnel();
}

// Stream does not move the tunnel, so it keeps this spot until the next Reset draws another.
void RoadManager::PlaceTunnel() {
    if (engine::GameObject* t = tunnel.get())
        SetZ(*t, static_cast<float>(level::Dice(*this).Range(1000, 1999)));
}

float RoadManager::BuildingSide() {
    engine::Random& dice = level::Dice(*this);
    const float size = static_cast<float>(buildingSize);
    // Picks a side first, then a distance. With a buildingSize of 40, x lies between 60 and 80 or
    // between -80 and -60, so the strip nearer the road stays free.
    if (dice.Range(0, 99) > 50) return dice.Range(1.5f * size, 2.0f * size);
    return dice.Range(-2.0f * size, -1.5f * size);
}

void RoadManager::Reset() {
    firstIndex = 0;
    firstBuildingsIndex = 0;
    // The indices count up from 0, so -1 matches neither and the next Stream lays out both rows.
    roadsLaidFor_ = buildingsLaidFor_ = -1;
    PlaceTunnel();
    engine::Random& dice = level::Dice(*this);
    for (size_t j = 0; j < buildingNodes.size(); ++j) {
        engine::GameObject* piece = j < roads.size() ? roads[j].get() : nullptr;
        engine::GameObject* building = buildingNodes[j].get();
        if (!piece || !building) continue;
        piece->transform().SetPosition({0.0f, 0.0f, roadSize * j - 2.0f * roadSize});
        float x = BuildingSide();
        float e = static_cast<float>(dice.Range(-5, 4));
        engine::Vec3 at = piece->transform().position();
        // The random offset is added to a base of -15, so an offset of 4 puts the building at -11.
        building->transform().SetPosition({x + at.x, at.y + e - 15.0f, at.z});
        building->transform().SetLocalScale(engine::Vec3(2.0f));
        building->SetActive(true);
    }
}

void RoadManager::SetRoad(int index) {
    std::shared_ptr<engine::Texture> roadSkin = At(roadTextures, index);
    std::shared_ptr<engine::Texture> tunnelSkin = At(tunnelTextures, index);
    // The two skins are independent: if one is missing, the other is still applied, and the
    // buildings are lit in either case.
    if (!roadSkin || !tunnelSkin)
        engine::Log::Warning("RoadManager: no skin for colour " + std::to_string(index));
    for (const auto& piece : roads)
        if (engine::GameObject* object = piece.get(); object && roadSkin)
            if (auto* renderer = object->GetComponent<engine::MeshRenderer>())
                renderer->material()->SetMainTexture(roadSkin);
    if (engine::GameObject* t = tunnel.get(); t && tunnelSkin)
        for (size_t i = 0; i < t->childCount(); ++i)
            if (auto* renderer = t->child(i)->GetComponent<engine::MeshRenderer>())
                renderer->material()->SetMainTexture(tunnelSkin);
    LightBuildings(index);
}

// The lit edges and signs of the skyline (materials with an "_EmissionColor")
// take the level colour.
void RoadManager::LightBuildings(int index) {
    const auto& colours = Global::Instance().fogColors;
    if (index < 0 || static_cast<size_t>(index) >= colours.size()) return;
    const engine::Color colour =
        engine::Color::FromHex(colours[index]).value_or(engine::Color::White());
    auto light = [&colour](engine::MeshRenderer& renderer) {
        const auto& shared = renderer.currentMaterial();
        // Tested on the current material, because material() would give the renderer its own copy
        // even where there is nothing to light.
        if (!shared || !shared->HasColor("_EmissionColor")) return;
        renderer.material()->SetColor(colour);
        // The glow is the level colour at 0.3 strength: (1, 0.5, 0) gives (0.3, 0.15, 0).
        renderer.material()->SetColor(
            "_EmissionColor", engine::Color{colour.r * 0.3f, colour.g * 0.3f, colour.b * 0.3f, 1});
    };
    for (const auto& building : buildingNodes)
        if (engine::GameObject* object = building.get()) level::ForEachMeshRenderer(*object, light);
}

// Road and buildings share one value while the tunnel has its own, because Update eases the former
// and gives the tunnel the target straight away.
void RoadManager::WriteBend(const char* name, float roadValue, float tunnelValue) {
    auto roadWrite = [name, roadValue](engine::MeshRenderer& r) {
        r.material()->SetFloat(name, roadValue);
    };
    for (const auto& piece : roads)
        if (engine::GameObject* object = piece.get())
            level::ForEachMeshRenderer(*object, roadWrite);
    for (const auto& building : buildingNodes)
        if (engine::GameObject* object = building.get())
            level::ForEachMeshRenderer(*object, roadWrite);
    auto tunnelWrite = [name, tunnelValue](engine::MeshRenderer& r) {
        r.material()->SetFloat(name, tunnelValue);
    };
    if (engine::GameObject* t = tunnel.get()) level::ForEachMeshRenderer(*t, tunnelWrite);
}

void RoadManager::Update(float dt) {
    float step = std::clamp(dt, 0.0f, 1.0f);
    if (std::fabs(targetHorizontal - nowHorizontal) > kBendEpsilon) {
        // Closes a share of the remaining gap: from 0 towards 1 at dt 0.02 the bend goes to 0.02,
        // then 0.0396. Once the gap is within kBendEpsilon no more materials are written. The
        // clamp on step keeps a frame of over a second from passing the target.
        nowHorizontal += (targetHorizontal - nowHorizontal) * step;
        WriteBend("_SwerveX", nowHorizontal, targetHorizontal);
    }
    if (std::fabs(targetVertical - nowVertical) > kBendEpsilon) {
        nowVertical += (targetVertical - nowVertical) * step;
        WriteBend("_SwerveY", nowVertical, targetVertical);
    }
    const Global& global = Global::Instance();
    if (!global.isGaming || global.isPause) return;
    Stream();
}

void RoadManager::Stream() {
    engine::GameObject* car = player.get();
    if (!car || roads.empty()) return;
    const float carZ = car->transform().position().z;
    // The pieces' places change only with firstIndex: lay them out again then.
    if (roadsLaidFor_ != firstIndex) {
        for (size_t i = 0; i < roads.size(); ++i)
            if (engine::GameObject* piece = roads[i].get())
                SetZ(*piece, roadSize * (static_cast<float>(i) + firstIndex) - 2.0f * roadSize);
        roadsLaidFor_ = firstIndex;
    }
    // Measured after the layout above, so the place is current. With a roadSize of 100 and the car
    // at 1, the piece at -200 is 201 behind and goes to the end of the list; the next call places
    // it at the front, and the others keep their places because firstIndex rose by one. One piece
    // moves per call, so a long jump takes several frames to catch up.
    if (engine::GameObject* rear = roads.front().get();
        rear && rear->transform().position().z - carZ < -2.0f * roadSize) {
        std::rotate(roads.begin(), roads.begin() + 1, roads.end());
        ++firstIndex;
    }
    if (buildingNodes.empty()) return;
    if (buildingsLaidFor_ != firstBuildingsIndex) {
        for (size_t j = 0; j < buildingNodes.size(); ++j)
            if (engine::GameObject* building = buildingNodes[j].get())
                SetZ(*building,
                     roadSize * (static_cast<float>(j) + firstBuildingsIndex) - 2.0f * roadSize);
        buildingsLaidFor_ = firstBuildingsIndex;
    }
    engine::GameObject* rear = buildingNodes.front().get();
    if (rear && rear->transform().position().z - carZ < -2.0f * roadSize) {
        rear->SetActive(true);
        float x = BuildingSide();
        // Only the side and height change here; z follows in the next call's layout, once the
        // building is last in the list.
        rear->transform().SetPosition({x, -15.0f, rear->transform().position().z});
        std::rotate(buildingNodes.begin(), buildingNodes.begin() + 1, buildingNodes.end());
        ++firstBuildingsIndex;
    }
}

// Skips the easing, and since both gaps are then zero, Update writes nothing until a target
// changes.
void RoadManager::RefreshWinding() {
    nowHorizontal = targetHorizontal;
    nowVertical = targetVertical;
    WriteBend("_SwerveX", targetHorizontal, targetHorizontal);
    WriteBend("_SwerveY", targetVertical, targetVertical);
}

// --- FollowCurveManager ----------------------------------------------------

void FollowCurveManager::Describe(engine::FieldVisitor& v) {
    // Closed before the points are set, so a last point on the first is merged.
    v.Field("closed", spline.closed(), [this](bool closed) { spline.SetClosed(closed); });
    v.Nested("points", [this](const engine::Json& list, const engine::Fields& fields) {
        std::vector<engine::Vec3> points;
        bool damaged = !list.is_array();
        if (list.is_array())
            for (const engine::Json& p : list) {
                // A bad entry is left out and the good ones are kept: two valid points with a word
                // between them give a spline of two points and a single warning.
                std::optional<engine::Vec3> point = engine::ReadVec3(p);
                if (point) points.push_back(*point);
                damaged = damaged || !point;
            }
        if (damaged) fields.WarnKind("points", "a list of [x, y, z]");
        spline.SetPoints(std::move(points));
    });
    v.Ref("player", player);
    v.Field("speed", speed);
}

void FollowCurveManager::Start() {
    // Begins one frame's travel along the curve, not at its first point.
    distance = speed * level::Clock(*this).deltaTime();
    Place();
}

void FollowCurveManager::Update(float dt) {
    distance += speed * dt;
    // The rest beyond the end is dropped: on a length of 100, 99.9 plus 0.3 gives 0 and not 0.2.
    if (distance > spline.length()) distance = 0.0f;
    Place();
}

void FollowCurveManager::Place() {
    engine::GameObject* target = player.get();
    // A spline without points leaves the object where it is.
    if (!target || spline.points().empty()) return;
    target->transform().SetPosition(spline.PositionAt(distance));
    target->transform().SetRotation(spline.RotationAt(distance));
}

}  // namespace tempolane
