// Importing a four-minute song (a drum loop written as WAV, at 126 BPM and at
// 150, where the beat tracker locks on to half the tempo and the importer moves
// to the played level), split into its stages, beside the baseline that only
// reads and decodes the file, the floor of any import. The goal for the whole
// import is under 10 s.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "importer/audio_file.h"
#include "importer/song_import.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"

namespace {

constexpr double kSongSeconds = 240;

const std::filesystem::path& FourMinuteSong(int bpm) {
    static testsupport::TempDir dir;
    static std::map<int, std::filesystem::path> files;
    auto [it, fresh] = files.try_emplace(bpm);
    if (fresh) {
        it->second = dir.path() / ("four_minutes_" + std::to_string(bpm) + ".wav");
        testsupport::WriteSong(it->second, testsupport::DrumLoop(kSongSeconds, [bpm](double) {
                                               return static_cast<double>(bpm);
                                           }).mono);
    }
    return it->second;
}

void BM_ReadAndDecodeBaseline(benchmark::State& state) {
    const auto& file = FourMinuteSong(126);
    for (auto _ : state) {
        std::string why;
        auto audio = tempolane::importer::ReadAudioFile(file, why);
        benchmark::DoNotOptimize(audio);
    }
}
BENCHMARK(BM_ReadAndDecodeBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportFourMinuteSong(benchmark::State& state) {
    const auto& file = FourMinuteSong(static_cast<int>(state.range(0)));
    tempolane::importer::ImportTimes sum;
    int rows = 0;
    double bpm = 0;
    for (auto _ : state) {
        testsupport::TempDir data;
        const auto result = tempolane::importer::ImportSong({file, "hard", "", "", data.path()});
        if (!result.ok) state.SkipWithError(result.line.c_str());
        sum.decode += result.times.decode;
        sum.analysis += result.times.analysis;
        sum.chart += result.times.chart;
        sum.encode += result.times.encode;
        rows = result.rows;
        bpm = result.bpm;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_s"] = sum.decode / n;
    state.counters["analysis_s"] = sum.analysis / n;
    state.counters["chart_s"] = sum.chart / n;
    state.counters["encode_s"] = sum.encode / n;
    state.counters["rows"] = rows;
    state.counters["bpm"] = bpm;
}
BENCHMARK(BM_ImportFourMinuteSong)
    ->Arg(126)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
