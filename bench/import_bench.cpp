// Importing a four-minute song (a 126 BPM drum loop written as WAV), split into
// its stages, beside the baseline that only reads and decodes the file, the
// floor of any import. The goal for the whole import is under 10 s.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "importer/audio_file.h"
#include "importer/song_import.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"

namespace {

constexpr double kSongSeconds = 240;

const std::filesystem::path& FourMinuteSong() {
    static testsupport::TempDir dir;
    static const std::filesystem::path file = [] {
        auto path = dir.path() / "four_minutes.wav";
        testsupport::WriteSong(
            path, testsupport::DrumLoop(kSongSeconds, [](double) { return 126.0; }).mono);
        return path;
    }();
    return file;
}

void BM_ReadAndDecodeBaseline(benchmark::State& state) {
    const auto& file = FourMinuteSong();
    for (auto _ : state) {
        std::string why;
        auto audio = tempolane::importer::ReadAudioFile(file, why);
        benchmark::DoNotOptimize(audio);
    }
}
BENCHMARK(BM_ReadAndDecodeBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportFourMinuteSong(benchmark::State& state) {
    const auto& file = FourMinuteSong();
    tempolane::importer::ImportTimes sum;
    int rows = 0;
    for (auto _ : state) {
        testsupport::TempDir data;
        const auto result = tempolane::importer::ImportSong({file, "hard", "", "", data.path()});
        if (!result.ok) state.SkipWithError(result.line.c_str());
        sum.decode += result.times.decode;
        sum.analysis += result.times.analysis;
        sum.chart += result.times.chart;
        sum.encode += result.times.encode;
        rows = result.rows;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_s"] = sum.decode / n;
    state.counters["analysis_s"] = sum.analysis / n;
    state.counters["chart_s"] = sum.chart / n;
    state.counters["encode_s"] = sum.encode / n;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportFourMinuteSong)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
