#include "engine/sdl/sdl_audio_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/mixer_backend.h"
#include "engine/log/log.h"
#include "support/disk_audio.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A silent mono clip with a burst of 200 samples starting `at` seconds in. The burst must fit: `at
// * rate + 200` may not exceed the clip's sample count, as the loop does not check.
std::shared_ptr<AudioClip> Click(int rate, double at, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->channels = 1;
    clip->samples.assign(static_cast<size_t>(seconds * rate), 0);
    size_t start = static_cast<size_t>(at * rate);
    for (size_t i = start; i < start + 200; ++i) clip->samples[i] = 20000;
    return clip;
}

// Polls until `done` holds or five seconds pass. A timeout is not reported, so the caller's later
// expectations have to catch it.
void WaitUntil(const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

// The first loud frame at or after `from`.
size_t Onset(const std::vector<float>& written, size_t from) {
    while (from < written.size() && std::fabs(written[from]) < 0.1f) ++from;
    // With no loud frame left this is at least written.size(), which the caller's ASSERT_LT turns
    // into a failure.
    return from;
}

TEST(SdlAudio, TheDeviceWritesEachSoundWhereItsPositionSaidItWouldBe) {
    testsupport::DiskAudio disk("disk");
    std::unique_ptr<AudioBackend> audio = OpenSdlAudio();
    ASSERT_TRUE(audio) << "the disk driver always opens";
    auto* mixer = dynamic_cast<MixerBackend*>(audio.get());
    ASSERT_TRUE(mixer);
    const int rate = mixer->outputRate();
    EXPECT_GT(audio->outputLatency(), 0.0);

    // Two clicks, 0.25 s into two voices started at different times: where each
    // lands on the device follows from heard time minus position while it plays.
    std::vector<double> offsets;
    for (double wait : {0.0, 0.137}) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        VoiceId voice = audio->CreateVoice(Click(44100, 0.25, 0.6));
        audio->Play(voice);
        WaitUntil([&] { return audio->Position(voice) > 0.1; });
        // The heard time of the voice's position zero: heard 1.30 at position 0.12 gives 1.18.
        // Both clicks sit 0.25 s into their clips, so that part cancels in the difference.
        double offset = mixer->heardSeconds() - audio->Position(voice);
        auto wallStart = std::chrono::steady_clock::now();
        double positionStart = audio->Position(voice);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        EXPECT_NEAR(audio->Position(voice) - positionStart, wall, 0.025)
            << "the position follows the device in real time";
        // Much tighter than the wall clock check, since both values follow the device.
        EXPECT_NEAR(mixer->heardSeconds() - audio->Position(voice), offset, 0.001);
        offsets.push_back(offset);
        WaitUntil([&] { return audio->State(voice) == VoiceState::Stopped; });
    }
    // Closes the device before its output is read; `mixer` points into this object and must not be
    // used afterwards.
    audio.reset();

    // The driver writes silence before the first mix, so only the distance counts.
    std::vector<float> written = disk.Left();
    size_t first = Onset(written, 0);
    // Skips past the first click, which lasts 200 / 44100 s, about 218 frames at an output rate of
    // 48000.
    size_t second = Onset(written, first + 1000);
    ASSERT_LT(second, written.size()) << "both clicks were written";
    EXPECT_NEAR(static_cast<double>(second - first) / rate, offsets[1] - offsets[0], 0.001);
}

TEST(SdlAudio, WithoutADeviceItSaysSoOnceAndGivesNull) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_EQ(OpenSdlAudio(), nullptr);
    unsetenv("SDL_AUDIODRIVER");
    int lines = 0;
    for (const LogLine& line : log.Lines())
        lines += line.text.find("OpenSdlAudio") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound"));
}

// Drivers may play another block than the one asked for (the dummy driver
// rounds 480 frames up to 512); each callback must still be mixed exactly into
// the buffer SDL hands it, which the address checker of this build watches.
TEST(SdlAudio, EveryDriverAndBlockSizeMixesIntoTheBufferItIsGiven) {
    for (const char* driver : {"dummy", "disk"}) {
        for (int block : {256, 300, 480, 512, 1000, 4096}) {
            testsupport::DiskAudio disk(std::string("blocks-") + driver);
            setenv("SDL_AUDIODRIVER", driver, 1);
            std::unique_ptr<AudioBackend> audio = OpenSdlAudio({48000, block});
            ASSERT_TRUE(audio) << driver << " always opens";
            auto* mixer = dynamic_cast<MixerBackend*>(audio.get());
            ASSERT_TRUE(mixer);
            VoiceId voice = audio->CreateVoice(Click(44100, 0.05, 0.4));
            audio->Play(voice);
            WaitUntil([&] { return audio->Position(voice) > 0.15; });
            EXPECT_GT(audio->Position(voice), 0.15) << driver << " at " << block << " frames";
            EXPECT_GT(mixer->heardSeconds(), 0.1) << driver << " at " << block << " frames";
        }
    }
}
