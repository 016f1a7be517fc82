/*
 * The tests encode known PCM to MP3, decode it again and check that length, format and timing
 * survive. A click at a known frame serves as the time mark: ClickMp3 builds the shared one-second
 * song once, and OnsetFrame finds where the click ended up after decoding. Damaged input and
 * unreadable paths must give a null clip and a logged error that names the source. LogCapture is
 * created inside each loop pass, so an error from an earlier case cannot satisfy a later one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mp3_maker.h"
#include "engine/log/log.h"

using namespace engine;
using enginetest::ClickTrack;
using enginetest::EncodeMp3;
using enginetest::TempDir;

namespace {

constexpr int kRate = 44100;
constexpr int kClickFrame = 22050;  // 0.500 s

// One second of 44.1 kHz stereo: silence with a click at exactly 0.500 s.
const std::vector<uint8_t>& ClickMp3() {
    // The static is encoded on the first call and its initialisation is thread-safe, so the
    // returned reference stays valid and can be read from several threads.
    static const std::vector<uint8_t> mp3 = EncodeMp3(ClickTrack(kRate, 2, kClickFrame), kRate, 2);
    return mp3;
}

// The first frame that reaches a quarter of the peak: the click's onset.
// Quantisation noise ahead of the click stays well below that.
size_t OnsetFrame(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples) peak = std::max(peak, std::abs(int{s}));
    // With a peak of 26000 the threshold is 6500. The index counts interleaved samples, so sample
    // 44100 of a stereo clip is frame 22050. A silent clip has no sample above 0 and gives
    // frames(), one past the last frame.
    for (size_t i = 0; i < clip.samples.size(); ++i)
        if (std::abs(int{clip.samples[i]}) > peak / 4)
            return i / static_cast<size_t>(clip.channels);
    return clip.frames();
}

}  // namespace

TEST(AudioDecode, FileDecodesGaplesslySoDecodedTimeZeroIsTheSongsTimeZero) {
    TempDir dir;
    auto clip = DecodeMp3File(dir.Write("click.mp3", ClickMp3()));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, kRate);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frames(), 44100u) << "the encoder's delay and padding are removed";
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_NEAR(static_cast<double>(OnsetFrame(*clip)), kClickFrame, 4.0)
        << "a click at 0.500 s in the song is heard at 0.500 s in the clip";
}

TEST(AudioDecode, MemoryDecodeMatchesTheFileAlsoOnManyThreadsAtOnce) {
    TempDir dir;
    auto fromFile = DecodeMp3File(dir.Write("click.mp3", ClickMp3()));
    ASSERT_TRUE(fromFile);

    std::vector<std::shared_ptr<AudioClip>> clips(4);
    std::vector<std::thread> workers;
    // Each worker writes its own element and the vector is not resized while they run, so no lock
    // is needed. The results are read after all joins, which also keeps the assertions on the main
    // thread.
    for (size_t i = 0; i < clips.size(); ++i)
        workers.emplace_back([&clips, i] { clips[i] = DecodeMp3Memory(ClickMp3(), "download"); });
    for (auto& worker : workers) worker.join();

    for (const auto& clip : clips) {
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, "download");
        EXPECT_EQ(clip->sampleRate, fromFile->sampleRate);
        EXPECT_EQ(clip->channels, fromFile->channels);
        EXPECT_TRUE(clip->samples == fromFile->samples);
    }
}

TEST(AudioDecode, KeepsTheStreamsOwnRateAndChannelCount) {
    struct Case {
        int rate, channels, frames, kbps;
    };
    // The last case is 100 frames long, less than a single MP3 frame of 1152 samples, so almost
    // all of what the encoder wrote is padding to be removed. Its click starts at frame 50.
    for (Case c : {Case{22050, 1, 11025, 64}, Case{48000, 2, 4800, 192}, Case{32000, 1, 100, 64}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        auto mp3 =
            EncodeMp3(ClickTrack(c.frames, c.channels, c.frames / 2), c.rate, c.channels, c.kbps);
        auto clip = DecodeMp3Memory(mp3, "format");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, c.rate) << "never resampled";
        EXPECT_EQ(clip->channels, c.channels) << "never up- or down-mixed";
        EXPECT_EQ(clip->frames(), static_cast<size_t>(c.frames));
        EXPECT_NEAR(static_cast<double>(OnsetFrame(*clip)), c.frames / 2, 4.0);
    }
}

TEST(AudioDecode, BadDataGivesNullAndAnErrorNamingIt) {
    const std::vector<uint8_t>& mp3 = ClickMp3();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "this is not an mp3 ";
    std::mt19937 generator(7);
    std::vector<uint8_t> noise(20000);
    // The cast keeps the low 8 bits of each generated number, and the fixed seed makes the bytes
    // the same on each run.
    for (auto& byte : noise) byte = static_cast<uint8_t>(generator());
    struct Case {
        std::string name;
        std::vector<uint8_t> data;
    };
    // The last three cases begin as a valid MP3 and stop early: 300 bytes is less than one 320
    // kbps frame, about 1044 bytes at 44.1 kHz. A cut song must be refused rather than returned as
    // a shorter clip.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", {text.begin(), text.end()}},
        {"noise", noise},
        {"header-only", {mp3.begin(), mp3.begin() + 300}},
        {"first-half", {mp3.begin(), mp3.begin() + static_cast<long>(mp3.size() / 2)}},
        {"last-frame-cut", {mp3.begin(), mp3.end() - 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(DecodeMp3Memory(c.data, c.name), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "DecodeMp3: " + c.name));
    }
}

TEST(AudioDecode, MissingFileOrFolderGivesNullAndAnError) {
    TempDir dir;
    // The second path exists but is a folder, so a check for existence alone would not catch it.
    for (const auto& path : {dir.path() / "absent.mp3", dir.path()}) {
        SCOPED_TRACE(path.string());
        LogCapture log;
        EXPECT_EQ(DecodeMp3File(path), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, path.string()));
    }
}
