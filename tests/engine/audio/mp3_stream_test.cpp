/*
 * Checks that MP3 bytes give the same samples whether they are decoded whole or read through a
 * stream, and that cut or damaged songs are logged as errors when loaded. Generated PCM is encoded
 * in memory, so the tests know the exact frame count to expect. The whole decode then serves as
 * the reference for sequential reads and seeks. The damage tests edit the encoded bytes before
 * loading them, with a log capture alive around the load to catch what it reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mp3_maker.h"
#include "engine/log/log.h"

using namespace engine;
using enginetest::EncodeMp3;

namespace {

// Tones with a noisy edge: every block of the song differs, so a block
// decoded at the wrong place cannot match by chance.
std::vector<int16_t> Music(int frames, int channels, int rate) {
    // The fixed seed gives the same noise, and so the same song, on every run.
    std::mt19937 noise(3);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double tone = std::sin(2 * M_PI * (220 + 40 * std::sin(t)) * t);
        for (int c = 0; c < channels; ++c) {
            // The cast comes before the subtraction because the generator's values are unsigned
            // and would wrap below zero. Grain runs from -1000 to 999, so with a tone of at most
            // 9000 the sum fits in 16 bits. In stereo the first channel gets half the tone (4500)
            // and the second all of it, so swapped channels would not match.
            double grain = static_cast<double>(noise() % 2000) - 1000;
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(tone * 9000 * (c + 1) / channels + grain);
        }
    }
    return pcm;
}

struct Song {
    int rate, channels, frames;
};

// Reads until the stream returns 0. Read counts frames, not samples, so the buffer holds block x
// channels values, and only the part just filled is appended, since a block may come back short.
std::vector<int16_t> ReadAllStreamed(Mp3Stream& stream, size_t channels, size_t block) {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(block * channels);
    while (size_t got = stream.Read(buffer.data(), block))
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(got * channels));
    return out;
}

}  // namespace

TEST(Mp3Stream, StreamsTheSameSamplesAsAWholeDecodeWithTheScannedLength) {
    // Neither length is a multiple of the 1152 samples in an MP3 frame (397023 leaves 735 over),
    // so the encoder has to pad and the exact frame count below shows that the padding was
    // removed.
    for (Song song : {Song{44100, 2, 44100 * 9 + 123}, Song{48000, 1, 48000 * 10}}) {
        SCOPED_TRACE(testing::Message() << song.rate << " Hz, " << song.channels << " channel(s)");
        auto mp3 =
            EncodeMp3(Music(song.frames, song.channels, song.rate), song.rate, song.channels, 128);
        auto whole = DecodeMp3Memory(mp3, "whole");
        auto streamed = LoadMp3Memory(mp3, "streamed");
        ASSERT_TRUE(whole && streamed);
        ASSERT_TRUE(streamed->streamed()) << "a song this long keeps only its MP3 bytes";
        EXPECT_TRUE(streamed->samples.empty());
        EXPECT_EQ(whole->frames(), static_cast<size_t>(song.frames)) << "gapless";
        EXPECT_EQ(streamed->frames(), whole->frames()) << "the scan finds the decoded length";
        EXPECT_FLOAT_EQ(streamed->length(), whole->length());

        auto stream = Mp3Stream::Open(streamed);
        ASSERT_TRUE(stream);
        // An odd block size crosses MP3 frame edges everywhere.
        std::vector<int16_t> decoded = ReadAllStreamed(*stream, song.channels, 1000);
        EXPECT_TRUE(decoded == whole->samples) << "sample for sample, delay and padding removed";

        // The stream stands at its end here, so seeking to 0 goes backwards, as do the seeks to 1
        // and 1151 after each 4096-frame read. Only the last one jumps ahead.
        for (size_t at :
             {size_t{0}, size_t{1}, size_t{1151}, static_cast<size_t>(song.rate * 3 + 577)}) {
            ASSERT_TRUE(stream->Seek(at));
            EXPECT_EQ(stream->position(), at);
            std::vector<int16_t> block(4096 * song.channels);
            ASSERT_EQ(stream->Read(block.data(), 4096), 4096u);
            auto from = whole->samples.begin() + static_cast<long>(at * song.channels);
            EXPECT_TRUE(std::equal(block.begin(), block.end(), from)) << "seek to frame " << at;
        }
    }
}

TEST(Mp3Stream, ShortClipsAreDecodedAndBrokenSongsAreRefused) {
    auto mp3 = EncodeMp3(Music(44100, 2, 44100), 44100, 2, 128);
    auto effect = LoadMp3Memory(mp3, "effect");
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->streamed()) << "one second stays decoded";
    EXPECT_EQ(effect->frames(), 44100u);

    auto song = EncodeMp3(Music(44100 * 12, 2, 44100), 44100, 2, 128);
    // At 128 kbps a frame takes 417 or 418 bytes, so the second cut loses fewer than five frames
    // off the end and must still be refused.
    for (size_t keep : {song.size() / 2, song.size() - 2000}) {
        SCOPED_TRACE(keep);
        LogCapture log;
        std::vector<uint8_t> cut(song.begin(), song.begin() + static_cast<long>(keep));
        EXPECT_EQ(LoadMp3Memory(cut, "cut"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cut"));
    }
}

namespace {

// Where each MPEG-1 layer III frame of constant-rate data starts.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& mp3) {
    static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[] = {44100, 48000, 32000};
    std::vector<size_t> starts;
    // Walks from header to header and stops at the first place without the eleven set sync bits,
    // or when too few bytes remain.
    for (size_t at = 0; at + 4 < mp3.size() && mp3[at] == 0xFF && (mp3[at + 1] & 0xE0) == 0xE0;) {
        starts.push_back(at);
        // The modulo keeps the 4-bit and 2-bit indices inside their tables.
        const int kbps = kKbps[(mp3[at + 2] >> 4) % 15],
                  rate = kRates[((mp3[at + 2] >> 2) & 3) % 3];
        // The division must round down before the padding bit is added: 128 kbps at 44100 Hz gives
        // 417 bytes, or 418 when padded.
        at += static_cast<size_t>(144 * kbps * 1000 / rate + ((mp3[at + 2] >> 1) & 1));
    }
    return starts;
}

// The Info tag's marker blanked: the length is then only estimated from the size.
void DropInfoTag(std::vector<uint8_t>& mp3) {
    for (const char* marker : {"Info", "Xing"}) {
        // Needs at least 400 bytes of data. Overwriting the marker in place keeps the size and the
        // frame header, so later frames stay where they were.
        auto at = std::search(mp3.begin(), mp3.begin() + 400, marker, marker + 4);
        if (at != mp3.begin() + 400) std::fill(at, at + 4, 0);
    }
}

}  // namespace

// One frame header that claims another sample rate ends the song there.
// Without an Info tag nothing states its length, and it would be over (its
// level won) at the damage: its load says so, decoded whole or streamed.
TEST(Mp3Stream, ASongThatCannotBeReadToItsEndIsReportedWhenLoaded) {
    const auto song = EncodeMp3(Music(44100 * 12, 2, 44100), 44100, 2, 128);
    struct Case {
        bool tagged;
        int quarters;       // where the damage is
        const char* error;  // what the load logs
        bool loads;
    };
    const Case cases[] = {
        {true, 1, "song: truncated", false},  // shorter than its tag says: refused
        {false, 1, "song: damaged: only 3.", true},
        {false, 3, "song: damaged: only 9.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tagged ? "tagged, " : "untagged, ") +
                     std::to_string(c.quarters) + " quarters in");
        std::vector<uint8_t> whole = song;
        if (!c.tagged) DropInfoTag(whole);
        {
            // The inner scope ends this capture before the damaged load starts its own, which
            // keeps the two error counts apart.
            LogCapture log;
            ASSERT_TRUE(LoadMp3Memory(whole, "whole"));
            EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "an undamaged song says nothing";
        }
        std::vector<uint8_t> damaged = whole;
        const std::vector<size_t> frames = FrameStarts(damaged);
        // Twelve seconds make about 460 frames, so a low count means the walk stopped early and
        // the damage would land in the wrong place.
        ASSERT_GT(frames.size(), 100u);
        // The third header byte holds the rate bits. A quarter of about 460 frames is frame 115,
        // and 115 x 1152 / 44100 is about 3.0 seconds, which is why the expected message begins
        // with "only 3.".
        uint8_t& rateBits = damaged[frames[frames.size() * c.quarters / 4] + 2];
        rateBits = static_cast<uint8_t>((rateBits & ~0x0C) | 0x04);  // 48000 Hz
        LogCapture log;
        std::shared_ptr<AudioClip> clip = LoadMp3Memory(damaged, "song");
        EXPECT_EQ(clip != nullptr, c.loads) << "it plays up to the damage";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "said once";
    }
}
