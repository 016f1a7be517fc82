// Build-time generator of the game's art: checks the palette as players with
// colour-vision deficiencies see it, draws every texture and HUD sprite,
// models the cars and buildings into mesh files, writes the car templates and
// renders the car icons, then checks every template's texture and mesh
// address against what exists.
//
//   tempolane_artgen <asset folder> --source <hand-written asset folder>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "content/art_check.h"
#include "content/car_icon.h"
#include "content/models.h"
#include "content/palette.h"
#include "content/textures.h"
#include "content/tool_output.h"

namespace fs = std::filesystem;
using namespace tempolane::content;

namespace {

// Refuses a canvas whose sides are not both powers of two before encoding anything, so no such
// file reaches the asset folder. An empty result from the encoder also counts as failure, and a
// failed WriteFile shows in the return value.
bool WritePng(const fs::path& path, const Canvas& canvas) {
    if (!IsPowerOfTwo(canvas.width()) || !IsPowerOfTwo(canvas.height())) {
        Log(path.string() + ": " + std::to_string(canvas.width()) + "x" +
            std::to_string(canvas.height()) + " is not a power of two on both sides");
        return false;
    }
    std::vector<uint8_t> png = EncodePng(canvas.Bytes(), canvas.width(), canvas.height());
    if (png.empty()) Log(path.string() + ": the PNG encoder failed");
    return !png.empty() && WriteFile(path, std::string(png.begin(), png.end()));
}

// Gathers two separate things: the smallest deltaE and deltaL over the measured pairs, which are
// only printed, and the problems from VisionProblems, which alone decide the result. The two
// minima may come from different pairs. The figures are logged even when the check fails, so they
// can be compared with the problems listed above them.
bool CheckPalette() {
    double leastE = 1e9, leastL = 1e9;
    for (const PairFigures& pair : MeasurePairs(NoteTints())) {
        leastE = std::min(leastE, pair.deltaE);
        leastL = std::min(leastL, pair.deltaL);
    }
    std::vector<std::string> problems = VisionProblems(NoteTints());
    for (const std::string& problem : problems) Log("palette: " + problem);
    char line[160];
    std::snprintf(
        line, sizeof line,
        "palette: note tints at least dE %.1f and dL %.1f apart (normal, protanopia, deuteranopia)",
        leastE, leastL);
    Log(line);
    return problems.empty();
}

// Runs the jobs on a few threads; true when every one succeeded.
bool RunAll(const std::vector<std::function<bool()>>& jobs) {
    // Shared by the workers as a queue: each next++ hands out one index exactly once, so no job
    // runs twice and a slow job does not hold up the others.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread and stops at four.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        // The lambda captures the counter, the flag and the job list by reference, which holds
        // because the workers are joined before this function returns. Jobs must report failure by
        // returning false, since an exception leaving a thread ends the program.
        workers.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++)
                if (!jobs[i]()) ok = false;
        });
    }
    for (std::thread& worker : workers) worker.join();
    return ok;
}

// Builds the list without running it. The car and building jobs keep references into the two
// vectors, so the caller must keep both alive and unchanged until RunAll returns. The jobs run at
// the same time in no fixed order, so each one must write its own files and not depend on
// another's output.
std::vector<std::function<bool()>> ArtJobs(const fs::path& root, const std::vector<CarModel>& cars,
                                           const std::vector<BuildingModel>& buildings) {
    std::vector<std::function<bool()>> jobs;
    // Each ArtJob is moved into its lambda, so the job owns its path and draw function instead of
    // pointing into the list being looped over.
    for (ArtJob& art : TextureJobs())
        jobs.push_back(
            [root, art = std::move(art)] { return WritePng(root / art.path, art.draw()); });
    for (const CarModel& car : cars) {
        jobs.push_back([root, &car] {
            const std::string name = "car" + std::to_string(car.id);
            bool ok = WritePng(root / "Sprite/Cars" / (name + ".png"), DrawCarIcon(car));
            // WriteFile stands before "&& ok" so that it is called even after an earlier failure;
            // the other way round, the first failure would skip the remaining parts.
            for (const ModelPart& part : car.parts)
                ok = WriteFile(root / "Models/Cars" / name / (part.name + ".json"),
                               MeshJson(part.mesh)) &&
                     ok;
            return WriteFile(root / "Prefabs/Cars" / (name + ".prefab"), CarPrefab(car)) && ok;
        });
    }
    for (const BuildingModel& building : buildings) {
        jobs.push_back([root, &building] {
            const fs::path folder = root / "Models/Buildings" / building.name;
            return WriteFile(folder / "Body.json", MeshJson(building.body.mesh)) &&
                   WriteFile(folder / "Glow.json", MeshJson(building.glow.mesh));
        });
    }
    // The road objects are built inside the job, so this one holds nothing but its copy of the
    // root path.
    jobs.push_back([root] {
        bool ok = true;
        for (const ModelPart& part : BuildRoadObjects())
            ok =
                WriteFile(root / "Models/Level" / (part.name + ".json"), MeshJson(part.mesh)) && ok;
        return ok;
    });
    return jobs;
}

// Reads the generated files back from disk, so it must run after the jobs have finished.
bool CheckOutputs(const fs::path& root, const fs::path& source, const std::vector<CarModel>& cars) {
    bool ok = true;
    for (const CarModel& car : cars) {
        std::ifstream in(root / "Prefabs/Cars" / ("car" + std::to_string(car.id) + ".prefab"));
        nlohmann::json prefab = nlohmann::json::parse(in, nullptr, false);
        for (const std::string& problem : CarPrefabProblems(prefab)) {
            Log("car" + std::to_string(car.id) + ": " + problem);
            ok = false;
        }
    }
    // The source folder goes first, and ReferenceProblems takes the first root that has a file: a
    // hand-written file hides a generated one at the same relative path.
    for (const std::string& problem : ReferenceProblems({source, root})) {
        Log("template " + problem);
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[2]) != "--source") {
        std::fprintf(
            stderr,
            "usage: tempolane_artgen <asset folder> --source <hand-written asset folder>\n");
        return 2;
    }
    const fs::path root = argv[1], source = argv[3];
    // Runs before any job, so a palette that fails leaves the asset folder untouched.
    if (!CheckPalette()) return 1;
    // Both vectors live here until the end of main because the jobs refer to their elements.
    const std::vector<CarModel> cars = BuildCars();
    const std::vector<BuildingModel> buildings = BuildBuildings();
    if (!RunAll(ArtJobs(root, cars, buildings))) return 1;
    return CheckOutputs(root, source, cars) ? 0 : 1;
}
