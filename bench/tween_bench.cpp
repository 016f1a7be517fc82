// Cost of one frame of the tween manager with many tweens running.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"

namespace {

void TweenUpdateLocalMoves(benchmark::State& state) {
    engine::EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    engine::Engine engine(std::move(config));
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* mover = engine.scene().CreateObject("Mover" + std::to_string(i));
        // Endless, so that every tween is still running however long the benchmark takes.
        engine::Tween::LocalMove(mover, {static_cast<float>(i), 1.0f, -10.0f}, 1.0f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) engine.tweens().Update(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["tweens"] = static_cast<double>(engine.tweens().count());
}

}  // namespace

BENCHMARK(TweenUpdateLocalMoves)->Arg(1000)->Unit(benchmark::kMicrosecond);
