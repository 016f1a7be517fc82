// A shipped level played in real time through SDL's disk audio driver: the
// song is written to a file as a device would play it, and its first onset
// must arrive when the level clock says the song's first beat is.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/level_session.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_backend.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/sound_manager.h"
#include "meta/music/music_manager.h"
#include "support/disk_audio.h"

#if TEMPOLANE_HAS_SDL
#include "engine/sdl/sdl_audio_backend.h"
#endif

namespace tempolane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if TEMPOLANE_HAS_SDL

// The first millisecond whose energy stands far above the silence before it:
// the frame where it first crosses a fixed level. `from` is a frame index.
size_t FirstOnset(const std::vector<float>& level, size_t from, int rate) {
    const size_t window = static_cast<size_t>(rate / 1000);
    for (size_t start = from; start + window <= level.size(); start += window) {
        double energy = 0.0;
        for (size_t i = start; i < start + window; ++i) energy += level[i] * level[i];
        if (std::sqrt(energy / window) < 0.01) continue;
        size_t frame = start > window ? start - window : 0;
        while (level[frame] < 0.02) ++frame;
        return frame;
    }
    return level.size();
}

std::shared_ptr<engine::AudioClip> Marker(double clickAt) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = 48000;
    clip->channels = 1;
    // Long enough to be still playing when its position is read.
    clip->samples.assign(static_cast<size_t>((clickAt + 0.5) * 48000), 0);
    for (size_t i = 0; i < 100; ++i)
        clip->samples[static_cast<size_t>(clickAt * 48000) + i] = 24000;
    return clip;
}

// The song list's "firstBeat" (milliseconds) of a song; -1 when it is missing.
double FirstBeatSeconds(int id) {
    std::ifstream in(fs::path(TEMPOLANE_BUILT_ASSETS) / "Config" / "MusicList.json");
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_array()) return -1.0;
    for (const auto& song : list)
        if (song.value("id", 0) == id) return song.value("firstBeat", -1000.0) / 1000.0;
    return -1.0;
}

struct Moment {
    double level;  // the level clock
    double heard;  // the device's heard time then
    Clock::time_point wall;
};

// Runs frames in real time (about 120 a second) until `done` holds.
template <typename Done>
void RunRealTime(LevelSession& session, Done done, double limitSeconds) {
    Clock::time_point last = Clock::now();
    Clock::time_point giveUp = last + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(limitSeconds));
    while (!done() && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::microseconds(7000));
        Clock::time_point now = Clock::now();
        session.Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

TEST(DiskAudioLevel, TheSongsFirstOnsetArrivesWhenTheLevelClockSaysItsFirstBeatIs) {
    testsupport::DiskAudio disk("level");
    // Long blocks: the disk driver sleeps a whole block at a time, and on a
    // busy machine every sleep runs over, so short blocks run the "device"
    // several percent slow, which no real device does.
    const char* block = std::getenv("TEMPOLANE_DISK_BLOCK");
    std::unique_ptr<engine::AudioBackend> device =
        engine::OpenSdlAudio({48000, block ? std::atoi(block) : 4800});
    ASSERT_TRUE(device);
    auto* mixer = dynamic_cast<engine::MixerBackend*>(device.get());
    ASSERT_TRUE(mixer);
    const int rate = mixer->outputRate();

    engine::EngineConfig config;
    config.assetsDir = TEMPOLANE_BUILT_ASSETS;
    config.audioBackend = std::move(device);
    LevelSession::Opened opened = LevelSession::Open(std::move(config), {1, 1, true});
    ASSERT_TRUE(opened.session) << opened.error;
    LevelSession& session = *opened.session;
    GameManager* level = session.level();
    ASSERT_TRUE(level);
    const double firstBeat = FirstBeatSeconds(1);
    ASSERT_GT(firstBeat, 0.0);
    // Effects would mark the same beats; only the song is listened to.
    ASSERT_TRUE(SoundManager::Instance());
    SoundManager::Instance()->gameObject()->GetComponent<engine::AudioSource>()->SetVolume(0.0f);

    // A marker click ties the file to the device's heard time: the driver
    // writes silence of its own before the first mix.
    const double clickAt = 0.05;
    engine::VoiceId marker = mixer->CreateVoice(Marker(clickAt));
    mixer->Play(marker);
    RunRealTime(
        session, [&] { return mixer->Position(marker) > clickAt + 0.02; }, 3.0);
    double markerOffset = mixer->heardSeconds() - mixer->Position(marker);

    // A few seconds past the first beat; TEMPOLANE_DISK_LEVEL_SECONDS plays
    // longer (a whole song, to measure the drift over it).
    const char* longer = std::getenv("TEMPOLANE_DISK_LEVEL_SECONDS");
    const double runFor = longer ? std::max(std::atof(longer), 2.0) : 2.0;
    command::Send(tempolane::Command::GameStart);
    std::vector<Moment> moments;
    const double beatClock = firstBeat + GameManager::kSongDelay;
    RunRealTime(
        session,
        [&] {
            moments.push_back({level->startTime, mixer->heardSeconds(), Clock::now()});
            return level->startTime > beatClock + runFor || Global::Instance().isGameOver;
        },
        runFor + 20.0);
    ASSERT_GT(level->startTime, beatClock + std::min(runFor, 2.0)) << "the level ran";
    engine::ClockSync::Drift drift = level->songDrift();
    opened.session.reset();  // closes the device, so the file is complete

    // When the level clock passed the first beat, what was the listener hearing?
    double beatHeard = -1.0;
    for (size_t i = 1; i < moments.size(); ++i) {
        if (moments[i].level < beatClock) continue;
        const Moment& a = moments[i - 1];
        const Moment& b = moments[i];
        double into = b.level > a.level ? (beatClock - a.level) / (b.level - a.level) : 1.0;
        beatHeard = a.heard + (b.heard - a.heard) * into;
        break;
    }
    ASSERT_GE(beatHeard, 0.0);

    std::vector<float> written = disk.Louder();
    size_t markerFrame = FirstOnset(written, 0, rate);
    ASSERT_LT(markerFrame, written.size()) << "the marker was written";
    double fileShift = static_cast<double>(markerFrame) / rate - (markerOffset + clickAt);
    size_t songStart = markerFrame + static_cast<size_t>(0.2 * rate);
    size_t onset = FirstOnset(written, songStart, rate);
    ASSERT_LT(onset, written.size()) << "the music was written";
    double error = static_cast<double>(onset) / rate - (beatHeard + fileShift);
    // The disk driver paces itself with sleeps: how fast its clock ran against the wall's.
    double wallRun =
        std::chrono::duration<double>(moments.back().wall - moments.front().wall).count();
    double pace = (moments.back().heard - moments.front().heard) / wallRun;
    std::cout << "device pace " << pace << " of real time; first onset " << error * 1000.0
              << " ms from the level clock's first beat; "
              << "clock against the song: max " << drift.max * 1000.0 << " ms, p99 "
              << drift.p99 * 1000.0 << " ms over " << drift.frames << " frames\n";
    EXPECT_NEAR(error, 0.0, 0.010);
}

#else

TEST(DiskAudioLevel, TheSongsFirstOnsetArrivesWhenTheLevelClockSaysItsFirstBeatIs) {
    GTEST_SKIP() << "built without SDL2: no sound device to play through";
}

#endif

}  // namespace
}  // namespace tempolane
