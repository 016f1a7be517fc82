// Cost of reading a song's chart: parsing the file and merging the groups
// that start at the same time, beside the plain merge that compares every
// group with every later one.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <limits>
#include <string>

#include "engine/json/json.h"
#include "engine/log/log.h"
#include "core/chart/note_config.h"

namespace {

using tempolane::NoteConfig;

// `groups` groups of two entries; every start time is used by two groups half
// the chart apart, so half of the groups merge into an earlier one.
NoteConfig ChartOf(size_t groups) {
    NoteConfig config;
    const size_t times = groups / 2 + 1;
    for (size_t g = 0; g < groups; ++g) {
        const float time = static_cast<float>(g % times) * 10.0f;
        config.infoList.push_back({{time, "Key"}, {time, g % 3 ? "Coin" : "Trap"}});
    }
    return config;
}

std::string ChartText(const NoteConfig& config) {
    engine::Json list = engine::Json::array();
    for (const auto& group : config.infoList) {
        engine::Json entries = engine::Json::array();
        for (const auto& note : group)
            entries.push_back({{"time", note.time}, {"pressKey", note.pressKey}});
        list.push_back(std::move(entries));
    }
    return engine::Json{{"infoList", std::move(list)}}.dump();
}

// The baseline: every group is compared with every later one and merged
// groups are erased from the middle of the list.
void QuadraticMerge(NoteConfig& config) {
    auto& groups = config.infoList;
    for (size_t i = 0; i < groups.size(); ++i) {
        const float start = groups[i].front().time;
        for (size_t j = i + 1; j < groups.size();) {
            if (groups[j].front().time == start) {
                groups[i].insert(groups[i].end(), groups[j].begin(), groups[j].end());
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

template <void (*Merge)(NoteConfig&)>
void MergeGroups(benchmark::State& state) {
    const NoteConfig chart = ChartOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        NoteConfig config = chart;
        state.ResumeTiming();
        Merge(config);
        benchmark::DoNotOptimize(config.infoList.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Parse and merge, as an asset worker does for each song; `maxGroups` 0 keeps
// the game's cap, anything else lifts it so the whole file is read.
void LoadChart(benchmark::State& state) {
    const auto groups = static_cast<size_t>(state.range(0));
    const size_t maxGroups =
        state.range(1) ? std::numeric_limits<size_t>::max() : tempolane::kMaxChartGroups;
    const std::string text = ChartText(ChartOf(groups));
    // The capped run warns on every pass.
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    size_t kept = 0;
    for (auto _ : state) {
        tempolane::LoadedChart chart = tempolane::LoadChart(text, "bench chart", maxGroups);
        kept = chart.config ? chart.config->infoList.size() : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["groups after merge"] = static_cast<double>(kept);
}

}  // namespace

BENCHMARK(MergeGroups<QuadraticMerge>)
    ->Name("ChartMerge/Quadratic")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MergeGroups<tempolane::MergeSameTimeGroups>)
    ->Name("ChartMerge/Sorted")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadChart)
    ->Name("ChartLoad/ParseAndMerge")
    ->ArgNames({"groups", "uncapped"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);
