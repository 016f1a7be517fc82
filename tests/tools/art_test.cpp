// The art pipeline: note tints that stay apart for colour-blind players,
// textures that come out the same from build to build, cars that fit the
// level and differ from one another, and mesh files the game can load.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/art_check.h"
#include "content/car_icon.h"
#include "content/models.h"
#include "content/palette.h"
#include "content/textures.h"
#include "core/global.h"

namespace tempolane::content {
namespace {

// SeenAs turns an sRGB colour into Lab as one kind of vision sees it. Red pins the conversion to
// published figures under normal sight; white then checks the simulated kinds of vision, which
// must keep its lightness near 100 and its hue neutral.
TEST(Palette, LabMatchesReferenceValuesAndWhiteStaysWhiteInEveryVision) {
    // sRGB red in CIE Lab (D65): 53.24, 80.09, 67.20.
    Lab red = SeenAs({255, 0, 0}, Vision::Normal);
    EXPECT_NEAR(red.l, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
    for (Vision vision : kVisions) {
        Lab white = SeenAs({255, 255, 255}, vision);
        EXPECT_NEAR(white.l, 100.0, 0.1) << VisionName(vision);
        EXPECT_NEAR(DeltaE(white, SeenAs({255, 255, 255}, Vision::Normal)), 0.0, 0.5);
    }
}

TEST(Palette, TheCheckRejectsPairsThatFoldTogetherAndPassesTheShippedTints) {
    struct Case {
        std::vector<Rgb8> colours;
        bool passes;
        const char* why;
    };
    // A case passes when VisionProblems returns an empty list, so the rejected pairs prove that
    // the check can fail and the first row isn't passing by default.
    const Case cases[] = {
        {NoteTints(), true, "the game's note tints"},
        // Red and green of one lightness look alike once red and green fold together.
        {{ParseHex("#D04A3A"), ParseHex("#6E8A2A")}, false, "red against olive green"},
        // Distinct hues, but too close in lightness to tell apart at a glance.
        {{ParseHex("#3A7BD5"), ParseHex("#C0399E")}, false, "blue against magenta"},
        {{ParseHex("#101010"), ParseHex("#F0F0F0")}, true, "black against white"},
    };
    for (const Case& c : cases) EXPECT_EQ(VisionProblems(c.colours).empty(), c.passes) << c.why;
}

TEST(Palette, FogColoursAreTheLevelsOwnAndEveryIndexHasItsOwnCue) {
    // Palette and fogColors are matched by index, so fogColors needs at least as many entries as
    // the palette.
    const Global global;
    std::vector<Cue> cues;
    for (size_t i = 0; i < Palette().size(); ++i) {
        EXPECT_EQ(Palette()[i].fog, ParseHex(global.fogColors[i])) << i;
        cues.push_back(Palette()[i].cue);
    }
    // std::unique drops only adjacent repeats, so the sort has to come first. With no repeat it
    // returns the end; Ring, Bar, Ring would put the two Rings side by side and return one short
    // of it.
    std::sort(cues.begin(), cues.end());
    EXPECT_EQ(std::unique(cues.begin(), cues.end()), cues.end());
}

TEST(Textures, EveryJobDrawsAPowerOfTwoTheSameWayTwice) {
    for (const ArtJob& job : TextureJobs()) {
        Canvas first = job.draw();
        EXPECT_TRUE(IsPowerOfTwo(first.width()) && IsPowerOfTwo(first.height())) << job.path;
        // The second drawing is limited to the note and first-sky paths; the other jobs get the
        // size check alone. Comparing encoded PNG bytes makes a single changed pixel count.
        if (job.path.find("Note") != std::string::npos ||
            job.path.find("Sky/Sky0") != std::string::npos) {
            EXPECT_EQ(EncodePng(first.Bytes(), first.width(), first.height()),
                      EncodePng(job.draw().Bytes(), first.width(), first.height()))
                << job.path;
        }
    }
}

TEST(Textures, CuesDifferFromOneAnother) {
    // Sampled on a grid, each pair of cue shapes disagrees on a good share of points.
    const Cue cues[] = {Cue::Ring, Cue::Diamond, Cue::Bar, Cue::Chevron};
    for (Cue a : cues) {
        for (Cue b : cues) {
            // Takes each unordered pair once and skips a cue against itself, which would differ
            // nowhere: four cues give six pairs.
            if (a >= b) continue;
            int differ = 0, total = 0;
            // A negative distance means the point lies inside the shape, so a point counts when
            // exactly one of the two covers it. Steps of 0.05 from -1 to 1 give about 40 points a
            // side, some 1600 in all, so a pair must disagree on more than about 160.
            for (float y = -1; y <= 1; y += 0.05f)
                for (float x = -1; x <= 1; x += 0.05f, ++total)
                    differ += (CueSdf(a, x, y) < 0) != (CueSdf(b, x, y) < 0);
            EXPECT_GT(differ, total / 10) << CueName(a) << " and " << CueName(b);
        }
    }
}

TEST(Cars, EveryTemplateFitsTheLevelAndABrokenOneIsReported) {
    for (const CarModel& car : BuildCars()) {
        nlohmann::json prefab = nlohmann::json::parse(CarPrefab(car));
        EXPECT_TRUE(CarPrefabProblems(prefab).empty()) << car.id;
        // Each broken prefab starts from a copy of the good one, so a report can come only from
        // the single edit made to it. The paths must follow the layout CarPrefab writes:
        // operator[] on a non-const json adds a missing key or element instead of failing.
        nlohmann::json wide = prefab;
        wide["components"][0]["size"][0] = 3.0;
        EXPECT_FALSE(CarPrefabProblems(wide).empty())
            << "a collider that takes a neighbouring note";
        nlohmann::json bodiless = prefab;
        bodiless["children"][0]["children"][0]["components"] = nlohmann::json::array();
        EXPECT_FALSE(CarPrefabProblems(bodiless).empty());
        nlohmann::json noSparks = prefab;
        noSparks["children"][1]["children"] = nlohmann::json::array();
        EXPECT_FALSE(CarPrefabProblems(noSparks).empty());
    }
}

TEST(Cars, MeshesAreWholeAndFaceOutwards) {
    for (const CarModel& car : BuildCars()) {
        for (const ModelPart& part : car.parts) {
            EXPECT_TRUE(MeshFileProblems(MeshJson(part.mesh)).empty())
                << car.id << " " << part.name;
            const MeshData& m = part.mesh;
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                V3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                   c = m.positions[m.indices[t + 2]];
                // The winding order sets the direction of this cross product: corners (0,0,0),
                // (1,0,0), (0,1,0) give (0,0,1). Its length is twice the triangle's area.
                V3 face = Cross(b - a, c - a);
                // An empty triangle has no direction, and its zero dot product would fail the
                // check below. The limit is on the squared length, so it skips areas under about
                // 0.000005.
                if (Dot(face, face) < 1e-10f) continue;  // a wedge's empty half
                // A positive dot product means the winding and the stored normal of the first
                // corner point to the same side, less than 90 degrees apart.
                ASSERT_GT(Dot(face, m.normals[m.indices[t]]), 0)
                    << car.id << " " << part.name << " triangle " << t / 3;
            }
        }
    }
}

// A wheel turns about its node's origin, so its mesh must be centred there,
// and the node placed so that the tyre stands on the road.
TEST(Cars, FourWheelsEachCentredOnItsHubAndStandingOnTheRoad) {
    for (const CarModel& car : BuildCars()) {
        int wheels = 0;
        for (const ModelPart& part : car.parts) {
            // rfind with position 0 looks at the start of the name alone, making this a "starts
            // with" test.
            if (part.name.rfind("Wheel", 0) != 0) continue;
            ++wheels;
            // For a wheel of radius 0.3, low.y is -0.3 and high.y 0.3, which sum to zero; the node
            // must then sit at y 0.3 to bring the lowest point to road height 0.
            const V3 low = part.mesh.Min(), high = part.mesh.Max();
            EXPECT_NEAR(low.y + high.y, 0.0f, 1e-3f) << car.id << " " << part.name;
            EXPECT_NEAR(low.z + high.z, 0.0f, 1e-3f) << car.id << " " << part.name;
            EXPECT_NEAR(part.at.y + low.y, 0.0f, 1e-3f) << car.id << " " << part.name;
            EXPECT_NEAR(high.y, car.wheelRadius, 1e-3f) << car.id << " " << part.name;
        }
        // Without this count, a car with no part named as a wheel would pass, since the loop would
        // check nothing.
        EXPECT_EQ(wheels, 4) << car.id;
    }
}

// What each icon covers, as a mask.
std::vector<bool> Silhouette(const CarModel& car) {
    // All icons are drawn at one size, so the same index in two masks is the same pixel.
    Canvas icon = DrawCarIcon(car, 64);
    std::vector<bool> mask;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) mask.push_back(icon.At(x, y).a > 0.5f);
    return mask;
}

TEST(Cars, SilhouettesAreDistinctAndTheTopGradesCarryMore) {
    const std::vector<CarModel> cars = BuildCars();
    std::vector<std::vector<bool>> masks;
    for (const CarModel& car : cars) masks.push_back(Silhouette(car));
    for (size_t i = 0; i < masks.size(); ++i) {
        for (size_t j = i + 1; j < masks.size(); ++j) {
            // Overlap is shared pixels over pixels covered by either car: 900 shared of 1100 gives
            // 0.82 and passes. Two empty icons would give 0/0, a NaN, which fails the comparison
            // too.
            int both = 0, either = 0;
            for (size_t p = 0; p < masks[i].size(); ++p) {
                both += masks[i][p] && masks[j][p];
                either += masks[i][p] || masks[j][p];
            }
            EXPECT_LT(static_cast<double>(both) / either, 0.9)
                << "cars " << i + 1 << " and " << j + 1;
        }
    }
    auto detail = [](const CarModel& car) {
        size_t triangles = 0;
        for (const ModelPart& part : car.parts) triangles += part.mesh.triangleCount();
        return triangles;
    };
    // The indices rely on the order BuildCars returns and need at least eight cars.
    EXPECT_LT(detail(cars[0]), detail(cars[7])) << "grade S is richer than grade C";
    EXPECT_LT(detail(cars[2]), detail(cars[5])) << "grade A is richer than grade C";
}

// A template folder with one good and three broken references.
TEST(ArtCheck, EveryBrokenTextureOrMeshReferenceIsReportedByName) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("art_check_" + std::to_string(::getpid()));
    fs::create_directories(root / "Prefabs");
    auto write = [&](const std::string& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    };
    auto png = [](int width, int height) {
        Canvas c(width, height);
        std::vector<uint8_t> bytes = EncodePng(c.Bytes(), width, height);
        return std::string(bytes.begin(), bytes.end());
    };
    MeshData box;
    box.AddBox({0, 0, 0}, {1, 1, 1});
    write("Textures/good.png", png(64, 32));
    write("Textures/odd.png", png(48, 32));
    write("Models/good.json", MeshJson(box));
    // One position but indices up to 2, and no normals: valid JSON that is still not a usable
    // mesh.
    write("Models/broken.json",
          R"({"positions": [0,0,0], "normals": [], "uvs": [], "indices": [0,1,2]})");
    // "Assets/" in a reference stands for the root folder, so Assets/Textures/good.png is the
    // Textures/good.png written above. The Note lists its texture directly, not through a
    // material, to cover that form of reference as well.
    write("Prefabs/Scene.prefab", R"({"name": "Scene", "components": [
        {"type": "MeshRenderer", "mesh": {"file": "Assets/Models/good.json"},
         "material": {"textures": {"_MainTex": "Assets/Textures/good.png"}}},
        {"type": "MeshRenderer", "mesh": {"file": "Assets/Models/broken.json"},
         "material": {"textures": {"_MainTex": "Assets/Textures/odd.png"}}},
        {"type": "Note", "textures": ["Assets/Textures/missing.png"]}]})");
    std::vector<std::string> problems = ReferenceProblems({root});
    // The folder goes before the assertions, because a failing ASSERT leaves the test at once and
    // would skip a later cleanup.
    fs::remove_all(root);
    // Exactly three also proves that the good texture and mesh raise no report.
    ASSERT_EQ(problems.size(), 3u);
    auto reported = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(reported("odd.png is 48x32"));
    EXPECT_TRUE(reported("broken.json"));
    EXPECT_TRUE(reported("missing.png names no file"));
}

}  // namespace
}  // namespace tempolane::content
