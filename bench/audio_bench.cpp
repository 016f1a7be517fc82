// The sound device's side of a song: what a 10 ms block costs to mix from a
// streamed song (decoded as it plays) beside the same song held decoded, and
// what each way holds in memory and costs to load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer_backend.h"

namespace {

constexpr size_t kBlock = 480;  // 10 ms at 48 kHz, the SDL device's block

const std::filesystem::path& SongFile() {
    static const std::filesystem::path file =
        std::filesystem::path(TEMPOLANE_BUILT_ASSETS) / "Music/Original/Audio/sunny_shortcut.mp3";
    return file;
}

double HeldMegabytes(const engine::AudioClip& clip) {
    size_t bytes =
        clip.samples.size() * sizeof(int16_t) + (clip.encoded ? clip.encoded->size() : 0);
    return static_cast<double>(bytes) / (1 << 20);
}

void MixSong(benchmark::State& state, std::shared_ptr<engine::AudioClip> clip) {
    if (!clip) {
        state.SkipWithError("the shipped song does not load");
        return;
    }
    engine::MixerBackend mixer({48000, kBlock, 0.0, [] { return 0.0; }});
    engine::VoiceId voice = mixer.CreateVoice(clip);
    mixer.SetLoop(voice, true);
    mixer.Play(voice);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBlock));
    state.counters["clip_mb"] = HeldMegabytes(*clip);
}

// Baseline: the whole song decoded up front, as effects are.
void MixBlockDecodedSong(benchmark::State& state) {
    MixSong(state, engine::DecodeMp3File(SongFile()));
}

void MixBlockStreamedSong(benchmark::State& state) {
    MixSong(state, engine::LoadMp3File(SongFile()));
}

void LoadSong(benchmark::State& state, bool stream) {
    double held = 0.0;
    for (auto _ : state) {
        auto clip = stream ? engine::LoadMp3File(SongFile()) : engine::DecodeMp3File(SongFile());
        if (!clip) {
            state.SkipWithError("the shipped song does not load");
            return;
        }
        held = HeldMegabytes(*clip);
    }
    state.counters["clip_mb"] = held;
}

// Baseline: decoding the whole song at load.
void LoadSongDecoded(benchmark::State& state) {
    LoadSong(state, false);
}

void LoadSongStreamed(benchmark::State& state) {
    LoadSong(state, true);
}

}  // namespace

BENCHMARK(MixBlockDecodedSong)->Unit(benchmark::kMicrosecond);
BENCHMARK(MixBlockStreamedSong)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadSongDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSongStreamed)->Unit(benchmark::kMillisecond);
