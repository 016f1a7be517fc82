// The encoded songs decode (gaplessly, as the game decodes them) to audio
// whose first onset is where the chart says it is, with headroom left.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "content/catalog.h"
#include "content/chart_derive.h"
#include "content/composition.h"
#include "content/mp3.h"
#include "content/render.h"
#include "support/temp_dir.h"

namespace tempolane::content {
namespace {

// Interleaved stereo samples of an MP3 file, decoded with the encoder's delay
// and padding removed.
std::vector<int16_t> DecodeGapless(const std::string& path) {
    std::vector<int16_t> out;
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return out;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, kSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t got = 0;
        int rc;
        do {
            rc = mpg123_read(mh, buffer.data(), buffer.size(), &got);
            const int16_t* s = reinterpret_cast<const int16_t*>(buffer.data());
            out.insert(out.end(), s, s + got / 2);
        } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

double FirstOnsetSeconds(const std::vector<int16_t>& stereo) {
    for (size_t i = 0; i < stereo.size(); ++i)
        if (std::abs(stereo[i]) > 1000) return static_cast<double>(i / 2) / kSampleRate;
    return -1;
}

class Mp3Alignment : public ::testing::TestWithParam<int> {};

TEST_P(Mp3Alignment, FirstOnsetIsWhereTheChartStarts) {
    const SongPlan& plan = Catalog()[GetParam()];
    Composition song = Compose(plan);
    Chart chart = DeriveChart(song, plan.difficulty, 1);
    ASSERT_FALSE(chart.infoList.empty());
    std::vector<int16_t> pcm = RenderSong(song, 3.0);  // the opening is enough
    testsupport::TempDir dir;
    std::string path = (dir.path() / "song.mp3").string();
    std::vector<uint8_t> mp3 = EncodeMp3(pcm, kSampleRate, 160);
    ASSERT_FALSE(mp3.empty());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));

    std::vector<int16_t> decoded = DecodeGapless(path);
    EXPECT_EQ(decoded.size(), pcm.size());  // no encoder delay or padding left over
    double chartStart = chart.infoList.front().front().time / 1000;
    EXPECT_NEAR(FirstOnsetSeconds(decoded), chartStart, 0.005);
    EXPECT_NEAR(FirstOnsetSeconds(pcm), chartStart, 0.005);
}

INSTANTIATE_TEST_SUITE_P(SlowAndFast, Mp3Alignment, ::testing::Values(0, 7));

TEST(SongMix, LeavesHeadroom) {
    std::vector<int16_t> pcm = RenderSong(Compose(Catalog()[3]));
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 20000);  // loud enough to sit with other songs
    EXPECT_LE(peak, 29500);  // about -1 dBFS: no clipping in the decoder either
}

}  // namespace
}  // namespace tempolane::content
