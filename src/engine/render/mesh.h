#pragma once
// Geometry that a renderer draws: vertex positions, normals and uvs with
// triangle indices, plus primitives (cube, quad, plane, cylinder) so content
// can be built from code or named in a template.
//
// Winding: for each triangle (a, b, c), cross(b - a, c - a) points out of the
// front face, which in the engine's left-handed frame is clockwise seen from
// the front.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"

namespace engine {

struct Mesh;
// Resolves a catalog address to a mesh file's mesh (null when it cannot be loaded).
using MeshLoader = std::function<std::shared_ptr<Mesh>(const std::string& address)>;

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // three a triangle
    mutable uint32_t gpuHandle = 0;
    // BoundingRadius's cache.
    mutable float boundingRadius_ = -1.0f;
    mutable size_t boundedVertices_ = 0;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    // Attributes of one length, whole triangles, and every index names a vertex.
    bool IsValid() const;
    // The farthest vertex from the origin, worked out on first use and kept
    // while the vertex count stays (a renderer culls with it).
    float BoundingRadius() const;

    // Centred on the origin, `size` across on each axis.
    static std::shared_ptr<Mesh> Cube(Vec3 size = Vec3(1.0f));
    // In the xy plane, facing -z (towards a camera that looks along +z).
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
    // In the xz plane, facing +y, split into a grid so that a shader can bend
    // it (a long plane with many rows along z).
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float length = 10.0f, int columns = 10,
                                       int rows = 10);
    // Along y, centred on the origin, with caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 24);

    // A primitive by name ("cube", "quad", "plane", "cylinder") at its default
    // size; null, with a warning, for any other name.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);
    // A template's mesh: a primitive name, or an object such as
    // {"primitive": "plane", "size": [6, 200], "segments": [1, 100]}
    // (size is [x, y, z] for a cube, [width, height] for a quad, [width,
    // length] for a plane, [radius, height] for a cylinder). Null, with a
    // warning naming `what`, when it names no primitive. {"file": "Assets/..."}
    // names a mesh file, loaded through `files`.
    static std::shared_ptr<Mesh> FromJson(const Json& value, std::string_view what,
                                          const MeshLoader& files = {});
    // A mesh file: JSON with flat arrays "positions" (x, y, z a vertex),
    // "normals", "uvs" (u, v) and "indices" (three a triangle). Null, with a
    // warning naming `name`, when it is not whole.
    static std::shared_ptr<Mesh> ParseFile(std::string_view text, const std::string& name);
};

}  // namespace engine
