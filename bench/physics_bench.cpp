// Trigger physics on a road: 5,000 box colliders in 3 lanes along z from 0 to
// 35,000, on a layer that does not collide with itself, and one car driving
// forward at 70 units/s under a 1/60 s frame step. The baseline re-reads every
// collider at every step, as the world did before transforms carried change marks.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

constexpr int kPieces = 5000;
constexpr float kRoadLength = 35000.0f;
constexpr int kRoadLayer = 8;
constexpr float kCarSpeed = 70.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPiecesPerSegment = 50;

// With `segments`, pieces sit under road segment objects as a level lays them
// out (their world pose then goes through a parent); without, at the top level.
engine::GameObject* BuildRoad(engine::Engine& engine, bool segments) {
    engine::Scene& scene = engine.scene();
    engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    engine::GameObject* segment = nullptr;
    float segmentZ = 0.0f;
    for (int i = 0; i < kPieces; ++i) {
        float z = kRoadLength * static_cast<float>(i) / kPieces;
        if (segments && i % kPiecesPerSegment == 0) {
            segment = scene.CreateObject("Segment");
            segment->transform().SetLocalPosition({0, 0, z});
            segmentZ = z;
        }
        engine::GameObject* piece = scene.CreateObject("Piece", segments ? segment : nullptr);
        piece->SetLayer(kRoadLayer);
        piece->transform().SetLocalPosition(
            {static_cast<float>(i % 3 - 1) * 2.0f, 0.0f, segments ? z - segmentZ : z});
        piece->AddComponent<engine::BoxCollider>()->size = {1.5f, 1.0f, 1.0f};
    }
    engine::GameObject* car = scene.CreateObject("Car");
    car->transform().SetLocalPosition({0, 0, -5});
    car->AddComponent<engine::BoxCollider>()->size = {1.0f, 1.0f, 2.0f};
    return car;
}

void BM_PhysicsStepDrivingRoad(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* car = BuildRoad(engine, state.range(0) != 0);
    engine.physics().SetRecheckAll(state.range(1) != 0);
    engine.physics().Step();
    float z = -5.0f;
    size_t contacts = 0;
    for (auto _ : state) {
        z += kCarSpeed * kFrame;
        const bool lapped = z > kRoadLength;
        if (lapped) z = -5.0f;
        car->transform().SetLocalPosition({0, 0, z});
        if (lapped) car->transform().MarkTeleported();  // back to the start is a jump
        engine.physics().Step();
        contacts += engine.physics().lastStep().newContacts;
    }
    state.counters["comparisons"] =
        static_cast<double>(engine.physics().lastStep().broadPhaseComparisons);
    state.counters["contacts/frame"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepDrivingRoad)
    ->ArgNames({"parented", "recheckAll"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The cost follows what moves: besides the car, `moving` notes near it slide
// sideways every frame, as moving notes do.
void BM_PhysicsStepSlidingNotes(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* car = BuildRoad(engine, true);
    std::vector<engine::GameObject*> notes;
    for (int64_t i = 0; i < state.range(0); ++i) {
        engine::GameObject* note = engine.scene().CreateObject("Move");
        note->SetLayer(kRoadLayer);
        note->AddComponent<engine::BoxCollider>()->size = {1.5f, 1.0f, 1.0f};
        notes.push_back(note);
    }
    engine.physics().Step();
    float z = -5.0f;
    float t = 0.0f;
    for (auto _ : state) {
        z += kCarSpeed * kFrame;
        t += kFrame;
        const bool lapped = z > kRoadLength;
        if (lapped) z = -5.0f;
        car->transform().SetLocalPosition({0, 0, z});
        if (lapped) car->transform().MarkTeleported();
        for (size_t i = 0; i < notes.size(); ++i) {
            notes[i]->transform().SetLocalPosition(
                {4.0f * std::sin(t + static_cast<float>(i)), 0.0f, z + static_cast<float>(i)});
            if (lapped) notes[i]->transform().MarkTeleported();
        }
        engine.physics().Step();
    }
    state.counters["comparisons"] =
        static_cast<double>(engine.physics().lastStep().broadPhaseComparisons);
}
BENCHMARK(BM_PhysicsStepSlidingNotes)
    ->ArgName("moving")
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

// Building the world from scratch: every collider registers, then the first
// step sorts them all.
void BM_PhysicsBuildRoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<engine::Engine>();
        state.ResumeTiming();
        BuildRoad(*engine, true);
        engine->physics().Step();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhysicsBuildRoad)->Unit(benchmark::kMillisecond);

// The car driving 34,000 still pieces while the one it has just passed is switched
// off each step (as rows behind the car are removed), beside the same drive with
// nothing removed.
void BM_PhysicsStepRemovingPassedPieces(benchmark::State& state) {
    constexpr int kStill = 34000;
    engine::Engine engine;
    engine::Scene& scene = engine.scene();
    engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    std::vector<engine::GameObject*> pieces;
    for (int i = 0; i < kStill; ++i) {
        engine::GameObject* piece = scene.CreateObject("Piece");
        piece->SetLayer(kRoadLayer);
        piece->transform().SetLocalPosition({0.0f, 0.0f, static_cast<float>(i) * 1.0f});
        piece->AddComponent<engine::BoxCollider>()->size = {1.5f, 1.0f, 0.2f};
        pieces.push_back(piece);
    }
    engine::GameObject* car = scene.CreateObject("Car");
    car->AddComponent<engine::BoxCollider>()->size = {1.0f, 1.0f, 2.0f};
    engine.physics().Step();
    engine.physics().Step();
    const bool removing = state.range(0) != 0;
    size_t next = 0;
    for (auto _ : state) {
        car->transform().SetLocalPosition({0.0f, 0.0f, static_cast<float>(next) + 3.0f});
        if (removing && next < pieces.size()) pieces[next]->SetActive(false);
        ++next;
        engine.physics().Step();
    }
}
BENCHMARK(BM_PhysicsStepRemovingPassedPieces)
    ->ArgName("removing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
