// Mesh files by address: the catalog reads one once, a template names it
// with {"file": ...}, and a file that is not a whole mesh gives no mesh and
// a warning naming it.

#include <gtest/gtest.h>

#include "assets/temp_assets.h"
#include "engine/assets/asset_catalog.h"
#include "engine/log/log.h"
#include "engine/render/mesh.h"

using engine::AssetCatalog;
using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;

namespace {

// Flat arrays for one triangle: nine position numbers make three vertices, which call for nine
// normal numbers, six uv numbers and indices from 0 to 2.
const char* kTriangle = R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1],
                            "uvs": [0,0, 1,0, 0,1], "indices": [0,1,2]})";

TEST(MeshFile, TheCatalogLoadsAMeshFileOnceAndATemplateNamesIt) {
    assettest::TempAssets files;
    files.Write("Models/tri.json", kTriangle);
    engine::MainThreadQueue queue;
    AssetCatalog catalog(files.root(), queue);
    std::shared_ptr<Mesh> mesh = catalog.Get<Mesh>("Assets/Models/tri.json");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 3u);
    EXPECT_EQ(mesh->triangleCount(), 1u);
    EXPECT_EQ(mesh->positions[1], engine::Vec3(1, 0, 0));
    EXPECT_EQ(mesh->uvs[2], engine::Vec2(0, 1));
    std::filesystem::remove(files.root() / "Models/tri.json");
    EXPECT_EQ(catalog.Get<Mesh>("Assets/Models/tri.json"), mesh) << "served from the cache";

    // FromJson knows nothing of the catalog and gets the lookup as a function. The result is
    // compared by pointer, and the file is already deleted, so MeshNow must answer from the same
    // cache that Get<Mesh> filled.
    engine::MeshLoader loader = [&](const std::string& address) {
        return catalog.MeshNow(address);
    };
    EXPECT_EQ(Mesh::FromJson(Json::parse(R"({"file": "Assets/Models/tri.json"})"), "Body", loader),
              mesh);
    LogCapture log;
    EXPECT_EQ(Mesh::FromJson(Json::parse(R"({"file": "Assets/Models/none.json"})"), "Body", loader),
              nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/Models/none.json"));
}

// Calls the parser directly on text, with no catalog or file involved; the address only serves to
// name the mesh in the warning.
TEST(MeshFile, AFileThatIsNotAWholeMeshGivesNoMesh) {
    struct Case {
        const char* text;
        const char* why;
    };
    // After the first two rows, each text is the good triangle with one thing broken. Positions
    // cut to eight numbers do not divide by three, and index 3 is one too far for vertices 0 to 2.
    // The -1 has a row of its own because it passes a check against the upper bound alone.
    const Case cases[] = {
        {"not json", "not JSON"},
        {R"([1, 2, 3])", "not an object"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1], "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": [0,1,2]})",
         "positions that are not triples"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": [0,1,2]})",
         "normals missing"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": [0,1,3]})",
         "an index past the last vertex"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": [0,-1,2]})",
         "a negative index"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": []})",
         "no triangles"},
        {R"({"positions": [0,"x",0, 1,0,0, 0,1,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1], "uvs": [0,0, 1,0, 0,1], "indices": [0,1,2]})",
         "a coordinate that is not a number"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so a warning from an earlier row cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(Mesh::ParseFile(c.text, "Assets/Models/bad.json"), nullptr) << c.why;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/Models/bad.json")) << c.why;
    }
}

}  // namespace
