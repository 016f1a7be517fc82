#pragma once
// The cars and the roadside buildings, modelled in code. A car's front points
// along -z (its mount turns it to face down the road), its wheels stand on
// y = 0, and its parts are drawn with separate materials.

#include <string>
#include <vector>

#include "mesh_builder.h"
#include "palette.h"

namespace tempolane::content {

struct ModelPart {
    std::string name;  // also the mesh file's name
    MeshData mesh;
    Rgb8 colour;
    bool glows = false;  // lights and neon: drawn at full brightness
    V3 at;               // the part's own node sits here (a wheel's hub); the mesh is around it
};

struct CarModel {
    int id = 0;  // 1..8, as in the car list
    char grade;  // 'C', 'B', 'A' or 'S'
    float length, width;
    std::vector<ModelPart> parts;  // parts[0] is the body; wheels are "Wheel1".."Wheel4"
    float wheelRadius = 0;
    V3 trailLeft, trailRight;      // where the two trails leave the car
};

std::vector<CarModel> BuildCars();

struct BuildingModel {
    std::string name;  // "Building1".. in the level's template list
    ModelPart body;    // the facade-textured shell
    ModelPart glow;    // edges and signs lit in the level's colour
    int facade = 0;    // which facade texture
};

std::vector<BuildingModel> BuildBuildings();

// The road objects' shapes, standing on the road (y = 0) and facing the car
// (-z): "Note" a panel that shows its face texture, "Trap" a block with
// spikes, "Gate" a banner across the road between two posts.
std::vector<ModelPart> BuildRoadObjects();

// The car's template: collider, "Model" whose first child is the body,
// "Trail (1)" and "Trail (2)" each with a particle system as first child.
std::string CarPrefab(const CarModel& car);

}  // namespace tempolane::content
