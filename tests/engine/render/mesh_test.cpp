/*
 * Checks the built-in meshes and those described in JSON by their counts, sizes and orientation. A
 * common helper walks the triangles and then the vertices of a mesh, so winding and normals are
 * held to the same rules whether the mesh was made by name or with sizes and segments. The JSON
 * test also covers refused descriptions, which give a null mesh and a warning, and segment counts
 * out of range, which are brought back into range with a warning.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"

using namespace engine;

namespace {

// Every triangle faces the way its vertex normals point, and every normal is
// a unit vector pointing away from `inside` (or along `facing` for a flat mesh).
void ExpectWellFormed(const Mesh& mesh, const std::string& label, std::optional<Vec3> facing) {
    // The ASSERT macros need a function returning void, and a failure leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(mesh.IsValid()) << label;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // The cross product points to the side from which the corners run in their winding order.
        // Only the sign of its dot product with the summed normals counts, and a triangle without
        // area gives 0 and fails too.
        Vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a],
                               mesh.positions[c] - mesh.positions[a]);
        Vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        ASSERT_GT(glm::dot(face, normal), 0.0f)
            << label << ": triangle " << t / 3 << " winds backwards";
    }
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        ASSERT_NEAR(glm::length(mesh.normals[v]), 1.0f, 1e-5f) << label;
        // A closed shape is centred on the origin, so a vertex position itself points outwards. On
        // a flat mesh through the origin that dot product would be 0, so the normal is compared
        // with the known direction instead.
        if (facing) {
            ASSERT_EQ(mesh.normals[v], *facing) << label;
        } else {
            ASSERT_GT(glm::dot(mesh.normals[v], mesh.positions[v]), 0.0f)
                << label << ": normal points in";
        }
    }
}

}  // namespace

TEST(RenderMesh, PrimitivesAreWholeTrianglesFacingOutwards) {
    struct Case {
        const char* name;
        size_t vertices;
        size_t triangles;
        Vec3 extent;  // half size on each axis
        std::optional<Vec3> facing;
    };
    // The cube has four vertices for each of six faces, so that each face keeps its own normals.
    // The plane is a 10 by 10 grid: 11 * 11 = 121 vertices and 10 * 10 * 2 = 200 triangles. The
    // cylinder has 24 segments but 25 vertices in each side ring.
    const Case cases[] = {
        {"cube", 24, 12, {0.5f, 0.5f, 0.5f}, std::nullopt},
        {"quad", 4, 2, {0.5f, 0.5f, 0}, -kForward},
        {"plane", 121, 200, {5, 0, 5}, kUp},
        {"cylinder", 2 * 25 + 2 * 25, 2 * 24 + 2 * 24, {0.5f, 1, 0.5f}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::Primitive(c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->name, c.name);
        EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(mesh->triangleCount(), c.triangles) << c.name;
        Vec3 most(0.0f);
        for (const Vec3& p : mesh->positions) most = glm::max(most, glm::abs(p));
        EXPECT_NEAR(glm::length(most - c.extent), 0.0f, 1e-5f) << c.name;
        ExpectWellFormed(*mesh, c.name, c.facing);
    }
}

TEST(RenderMesh, TemplateMeshesNameAPrimitiveWithSizes) {
    LogCapture log;
    // One segment across and 100 along give 2 * 101 vertices and 100 * 2 triangles. The last
    // vertex is the far corner, at half the size on each axis: 3 and 100.
    auto road = Mesh::FromJson(
        Json::parse(R"({"primitive": "plane", "size": [6, 200], "segments": [1, 100]})"),
        "Road MeshRenderer");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->vertexCount(), 2u * 101u);
    EXPECT_EQ(road->triangleCount(), 200u);
    EXPECT_FLOAT_EQ(road->positions.back().x, 3.0f);
    EXPECT_FLOAT_EQ(road->positions.back().z, 100.0f);
    EXPECT_FLOAT_EQ(road->uvs.back().y, 1.0f);

    auto body = Mesh::FromJson(Json::parse(R"({"primitive": "cube", "size": [2, 1, 4]})"), "Car");
    ASSERT_NE(body, nullptr);
    // Uneven sizes must scale the positions and still leave normals of length one.
    ExpectWellFormed(*body, "sized cube", std::nullopt);
    EXPECT_EQ(Mesh::FromJson("cylinder", "Car")->name, "cylinder");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    struct Bad {
        const char* json;
        const char* warning;
    };
    const Bad bad[] = {
        {R"("sphere")", "no primitive named 'sphere'"},
        {R"(5)", "a mesh is a primitive name"},
        {R"({"size": [1, 2]})", "a mesh is a primitive name"},
    };
    for (const Bad& b : bad) {
        // The capture is shared by all rows, so it is emptied to keep an earlier warning from
        // matching.
        log.Clear();
        EXPECT_EQ(Mesh::FromJson(Json::parse(b.json), "Car"), nullptr) << b.json;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, b.warning)) << b.json;
    }

    log.Clear();
    auto capped =
        Mesh::FromJson(Json::parse(R"({"primitive": "cylinder", "segments": 1e12})"), "Car");
    ASSERT_NE(capped, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "too many"));
    // The count is held to 1024 segments, each adding two side triangles and one on each cap, four
    // in all.
    EXPECT_EQ(capped->triangleCount(), 4u * 1024u);
    auto raised =
        Mesh::FromJson(Json::parse(R"({"primitive": "plane", "segments": [0, -3]})"), "Road");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "too few"));
    ExpectWellFormed(*raised, "one-cell plane", kUp);
    // Both 0 and -3 are raised to 1, which leaves a single cell of two triangles.
    EXPECT_EQ(raised->triangleCount(), 2u);
}
