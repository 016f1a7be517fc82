#pragma once
// Meshes built from code for the art pipeline (cars, buildings), and the mesh
// file the game loads: JSON with flat arrays "positions" (x, y, z), "normals",
// "uvs" (u, v) and "indices" (three a triangle, each triangle wound so that
// cross(b - a, c - a) points out of its front face).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::content {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 Cross(V3 a, V3 b);
float Dot(V3 a, V3 b);
V3 Normalised(V3 a);

// One cross-section of an extruded shape, across x at `z`: the bottom edge
// `bottomHalf` either side of the centre at height `bottom`, the top edge
// `topHalf` either side at `top`.
struct Station {
    float z, bottom, top, bottomHalf, topHalf;
};

struct MeshData {
    std::vector<V3> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<uint32_t> indices;

    // A flat quad a-b-c-d (a-b its bottom edge, for the texture), turned to face `outward`.
    void AddQuad(V3 a, V3 b, V3 c, V3 d, V3 outward);
    void AddBox(V3 centre, V3 size);
    // A box whose top is `topScale` of its bottom (a tapered block).
    void AddTaperedBox(V3 base, V3 size, float topScale);
    // A wheel: a cylinder along x.
    void AddWheel(V3 centre, float radius, float width, int segments);
    // Sections joined in order along z (flat-shaded), with both ends capped.
    void AddExtrusion(const std::vector<Station>& stations);
    // The same with rounded shoulders: each side rises straight from the bottom
    // edge for `waist` of the height, then curves in to the top edge.
    void AddRoundedExtrusion(const std::vector<Station>& stations, float waist);
    // A thin beam from a to b with a square section `thickness` across.
    void AddBeam(V3 a, V3 b, float thickness);
    // Another mesh's triangles, moved by `offset`.
    void Append(const MeshData& other, V3 offset);

    V3 Min() const;
    V3 Max() const;
    size_t triangleCount() const { return indices.size() / 3; }
};

// The mesh file's text; numbers are printed with fixed precision, so the
// same mesh gives the same bytes.
std::string MeshJson(const MeshData& mesh);

}  // namespace tempolane::content
