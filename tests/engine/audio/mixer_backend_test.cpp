/*
 * Drives MixerBackend by hand, without an audio device: a test creates voices, calls Mix block by
 * block and inspects the float samples that come out. MixerFixture keeps those samples and a fake
 * clock that moves on by one block per Mix, so levels, timing and positions can be worked out in
 * advance. The streaming tests use bare mixers with a clock fixed at 0, since they compare samples
 * or log messages and never ask for a position. Update is called separately from Mix where a test
 * depends on ended voices being freed or decoding errors being logged.
 */
#include "engine/audio/mixer_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "engine/audio/mp3_maker.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;
constexpr size_t kBlock = 480;  // 10 ms

// A flat level means that any change in the output comes from the mixer's gain and not from the
// clip. Keep the level below 1.0: 1.0 * 32768 does not fit in int16_t.
std::shared_ptr<AudioClip> Constant(float level, double seconds, int rate = kRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->sampleRate = rate;
    clip->channels = 2;
    clip->samples.assign(static_cast<size_t>(seconds * rate) * 2,
                         static_cast<int16_t>(std::lround(level * 32768.0f)));
    return clip;
}

// A mixer on a hand-driven clock; each Mix happens at the time the device would call it.
struct MixerFixture {
    double now = 0.0;
    // The clock lambda captures this, so a fixture must not be copied or moved: the mixer would go
    // on reading the old object's time.
    MixerBackend mixer{{kRate, kBlock, 0.010, [this] { return now; }}};
    std::vector<float> output;  // every frame mixed so far, interleaved

    void MixBlocks(size_t blocks) {
        for (size_t b = 0; b < blocks; ++b) {
            std::vector<float> block(kBlock * 2);
            mixer.Mix(block.data(), kBlock);
            output.insert(output.end(), block.begin(), block.end());
            // Advanced after the mix, so on return now is the moment the next Mix is due and the
            // latest one happened a block earlier.
            now += static_cast<double>(kBlock) / kRate;
        }
    }
    float Left(size_t frame) const { return output[frame * 2]; }
    // The largest step between neighbouring output frames from `from` on.
    float LargestStep(size_t from) const {
        float largest = 0.0f;
        for (size_t i = from + 1; i < output.size() / 2; ++i)
            largest = std::max(largest, std::fabs(Left(i) - Left(i - 1)));
        return largest;
    }
};

}  // namespace

TEST(MixerBackend, EveryStartStopPauseAndVolumeJumpRampsWithoutAClick) {
    MixerFixture f;
    VoiceId voice = f.mixer.CreateVoice(Constant(0.5f, 5.0));
    // The gain change per output frame when a ramp covers 0 to 1 in kRampSeconds.
    const float rampPerFrame = static_cast<float>(1.0 / (MixerBackend::kRampSeconds * kRate));
    struct Step {
        const char* what;
        std::function<void()> act;
        float level;  // the steady level after the ramp
    };
    const std::vector<Step> steps = {
        {"play", [&] { f.mixer.Play(voice); }, 0.5f},
        {"quieter", [&] { f.mixer.SetVolume(voice, 0.2f); }, 0.1f},
        {"master", [&] { f.mixer.SetMasterVolume(0.5f); }, 0.05f},
        {"louder",
         [&] {
             // Both factors change before the next mix, taking the total gain from 0.1 to 1.0.
             // Ramped separately at full rate and then multiplied, they would climb faster than
             // the limit below, so the product has to move as one ramp.
             f.mixer.SetVolume(voice, 1.0f);
             f.mixer.SetMasterVolume(1.0f);
         },
         0.5f},
        {"pause", [&] { f.mixer.Pause(voice); }, 0.0f},
        {"resume", [&] { f.mixer.Play(voice); }, 0.5f},
        {"seek", [&] { f.mixer.Seek(voice, 4.0); }, 0.5f},
        {"stop", [&] { f.mixer.Stop(voice); }, 0.0f},
        {"restart",
         [&] {
             f.mixer.Stop(voice);
             f.mixer.Play(voice);
         },
         0.5f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The first output frame this step can affect. The check starts one frame earlier, so that
        // a jump at the seam counts too; the zero case keeps the unsigned index from wrapping.
        size_t from = f.output.size() / 2;
        step.act();
        f.MixBlocks(2);
        EXPECT_NEAR(f.Left(f.output.size() / 2 - 1), step.level, 1e-3f);
        // The clip's level is 0.5, so the output may move at half the gain's rate; the 1.05 leaves
        // room for rounding.
        EXPECT_LE(f.LargestStep(from == 0 ? 0 : from - 1), 0.5f * rampPerFrame * 1.05f)
            << "the level moves no faster than the ramp";
    }
    EXPECT_EQ(f.mixer.State(voice), VoiceState::Playing);
}

TEST(MixerBackend, OneShotsOverlapAtTheirVolumesAndFreeThemselvesAtTheirEnd) {
    MixerFixture f;
    VoiceId music = f.mixer.CreateVoice(Constant(0.25f, 5.0));
    VoiceId shortShot = f.mixer.CreateVoice(Constant(0.125f, 0.05), true);
    VoiceId longShot = f.mixer.CreateVoice(Constant(0.125f, 0.2), true);
    f.mixer.SetVolume(music, 0.5f);
    f.mixer.SetVolume(longShot, 0.5f);
    f.mixer.SetMasterVolume(0.8f);
    for (VoiceId v : {music, shortShot, longShot}) f.mixer.Play(v);
    f.MixBlocks(2);
    // 15 ms is past the starting ramps and before the short shot's end: (0.125 + 0.125 + 0.0625) *
    // 0.8 = 0.25. At 95 ms the short shot is gone and 0.15 remains.
    EXPECT_NEAR(f.Left(15 * kRate / 1000), (0.25f * 0.5f + 0.125f + 0.125f * 0.5f) * 0.8f, 1e-3f);
    f.MixBlocks(8);
    EXPECT_NEAR(f.Left(95 * kRate / 1000), (0.25f * 0.5f + 0.125f * 0.5f) * 0.8f, 1e-3f)
        << "the 50 ms shot has ended, the others play on";
    EXPECT_EQ(f.mixer.State(shortShot), VoiceState::Stopped);
    // 25 blocks make 250 ms, past the long shot's 200 ms. Update comes before the count so that
    // ended one-shots have been released.
    f.MixBlocks(15);
    f.mixer.Update(0.0f);
    EXPECT_EQ(f.mixer.voiceCount(), 1u) << "both shots freed themselves";
    EXPECT_EQ(f.mixer.State(music), VoiceState::Playing);
}

TEST(MixerBackend, ResamplesAClipToTheDeviceRate) {
    MixerFixture f;
    // A 1 kHz sine at 24 kHz: played at 48 kHz it must still be 1 kHz and last as long.
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 24000;
    clip->channels = 1;
    // 12000 samples at 24 kHz are 0.5 s, with 24 samples to a cycle. The device should get 24000
    // frames with 48 to a cycle.
    for (int i = 0; i < 12000; ++i)
        clip->samples.push_back(
            static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000.0 * i / 24000))));
    VoiceId voice = f.mixer.CreateVoice(clip);
    f.mixer.Play(voice);
    f.MixBlocks(60);  // 0.6 s
    size_t lastSound = 0;
    int rises = 0;
    for (size_t i = 1; i < f.output.size() / 2; ++i) {
        if (std::fabs(f.Left(i)) > 1e-4f) lastSound = i;
        // Counts upward zero crossings, one per cycle, between 10 ms and 400 ms. That window
        // avoids the starting ramp and the clip's end, and its 390 ms hold 390 cycles of 1 kHz.
        if (i > kRate / 100 && i < kRate * 4 / 10 && f.Left(i - 1) < 0.0f && f.Left(i) >= 0.0f)
            ++rises;
        EXPECT_NEAR(f.output[2 * i], f.output[2 * i + 1], 1e-6f) << "mono plays on both sides";
    }
    EXPECT_NEAR(static_cast<double>(lastSound), kRate / 2.0, 2.0)
        << "0.5 s of clip, 0.5 s of sound";
    EXPECT_NEAR(rises, 390, 1) << "1000 cycles a second";
    EXPECT_EQ(f.mixer.State(voice), VoiceState::Stopped) << "stops by itself at its end";
}

TEST(MixerBackend, PositionIsWhatTheListenerHearsBetweenMixesAndAfterASeek) {
    MixerFixture f;  // 10 ms of device latency
    VoiceId voice = f.mixer.CreateVoice(Constant(0.5f, 10.0));
    f.mixer.Play(voice);
    EXPECT_EQ(f.mixer.Position(voice), 0.0);
    f.MixBlocks(50);  // playing since t = 0, heard since t = 0.010
    const double block = static_cast<double>(kBlock) / kRate;
    // After 50 blocks now is 0.50 and the latest mix was at 0.49. One millisecond after that mix
    // the listener hears 0.491 - 0.010 = 0.481 s, and a new voice would wait 9 ms for the next mix
    // plus 10 ms for the device.
    double start = f.now - block;  // the latest mix
    double last = 0.0;
    for (double into : {0.0, 0.001, 0.0043, 0.0099}) {
        f.now = start + into;
        double position = f.mixer.Position(voice);
        EXPECT_NEAR(position, f.now - 0.010, 2e-5) << "interpolated " << into << " s after a mix";
        EXPECT_GE(position, last);
        last = position;
        EXPECT_NEAR(f.mixer.outputLatency(), 0.010 + (block - into), 1e-9)
            << "a voice started now waits for the next mix, then the device";
    }
    // 0.52 s on the clock would suggest a position of 0.51, but only 0.50 s has been mixed, so the
    // position has to stop there.
    f.now = start + 0.030;
    // The device plays the block it holds while the mix is late, then holds.
    EXPECT_NEAR(f.mixer.Position(voice), start + block, 2e-5)
        << "a late mix holds the position at the end of what was mixed";

    // Puts the clock back to when the next mix is due, so the blocks after the seek follow on
    // without a gap.
    f.now = start + block;
    f.mixer.Seek(voice, 6.0);
    EXPECT_NEAR(f.mixer.Position(voice), 6.0, 1e-9) << "the seek target until it is heard";
    f.MixBlocks(10);
    // The clock now reads 0.595. The first block after the seek was mixed at 0.50 and heard from
    // 0.510, and the new place from 0.514, so 0.081 s of it has been heard.
    f.now -= 0.005;
    // The fade out of the old place lasts 4 ms before the jump.
    EXPECT_NEAR(f.mixer.Position(voice), 6.0 + (0.1 - 0.005 - 0.010 - 0.004), 1e-4);
    f.mixer.Pause(voice);
    // 50 ms is enough for the fade out and the device latency to pass before the held position is
    // sampled.
    f.MixBlocks(5);
    double paused = f.mixer.Position(voice);
    f.MixBlocks(5);
    EXPECT_EQ(f.mixer.Position(voice), paused) << "held while paused";
}

TEST(MixerBackend, AStreamedSongMixesExactlyLikeItsDecodedClip) {
    std::mt19937 noise(5);
    std::vector<int16_t> pcm(44100 * 9 * 2);
    // The noise keeps stretches of the song from looking alike, so a block taken from the wrong
    // place shows up; the fixed seed makes runs repeatable.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.003) + static_cast<int>(noise() % 800));
    auto mp3 = enginetest::EncodeMp3(pcm, 44100, 2, 128);
    auto decoded = DecodeMp3Memory(mp3, "decoded");
    auto streamed = LoadMp3Memory(mp3, "streamed");
    ASSERT_TRUE(decoded && streamed && streamed->streamed());
    // 44100 matches the clip's own rate and 48000 needs resampling, so both paths are compared.
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        MixerBackend a({rate, 1000, 0.0, [] { return 0.0; }});
        MixerBackend b({rate, 1000, 0.0, [] { return 0.0; }});
        VoiceId va = a.CreateVoice(decoded), vb = b.CreateVoice(streamed);
        a.Play(va);
        b.Play(vb);
        std::vector<float> outA(2000), outB(2000);
        size_t differing = 0;
        for (int block = 0; block < 500; ++block) {
            // By then 300000 frames, over 6 s, have been mixed, so this seek goes backwards and
            // the streamed voice has to return to data it has already passed. The 200 blocks left
            // end before the song does.
            if (block == 300) {  // a seek mid-song lands on the same sample in both
                a.Seek(va, 2.345);
                b.Seek(vb, 2.345);
            }
            a.Mix(outA.data(), 1000);
            b.Mix(outB.data(), 1000);
            // Exact comparison, with no tolerance: one differing sample marks the block.
            differing += outA != outB;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// The scan of a damaged song can pass frames that the decoder then refuses:
// here a clip that claims three seconds more than its data holds. What cannot
// be decoded plays as silence, and the first Update after it says so once.
TEST(MixerBackend, AStreamThatBreaksOffBeforeItsEndIsLoggedOnce) {
    auto mp3 = enginetest::EncodeMp3(std::vector<int16_t>(44100 * 9 * 2, 1000), 44100, 2, 128);
    auto whole = LoadMp3Memory(mp3, "whole");
    ASSERT_TRUE(whole && whole->streamed());
    // A copy, so that raising streamFrames leaves the length of whole untouched.
    auto claimsMore = std::make_shared<AudioClip>(*whole);
    claimsMore->name = "claims-more";
    claimsMore->streamFrames += 44100 * 3;
    for (const auto& clip : {whole, claimsMore}) {
        SCOPED_TRACE(clip->name);
        MixerBackend mixer({44100, 1000, 0.0, [] { return 0.0; }});
        VoiceId voice = mixer.CreateVoice(clip);
        mixer.Play(voice);
        LogCapture log;
        std::vector<float> out(2000);
        // 540 blocks are about 12.2 s, past both the real 9 s and the claimed 12 s. With an Update
        // after each block, a message that repeated would be counted.
        for (int block = 0; block < 540; ++block) {
            mixer.Mix(out.data(), 1000);
            mixer.Update(0.01f);
        }
        const bool broken = clip == claimsMore;
        // The intact song also runs out during the loop, and reaching its proper end must log no
        // error.
        EXPECT_EQ(log.Count(LogLevel::Error), broken ? 1u : 0u);
        if (broken) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "claims-more: decoding stopped at 9.0 s"));
        }
    }
}
