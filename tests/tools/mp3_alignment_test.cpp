// The encoded songs decode (gaplessly, as the game decodes them) to audio
// whose first onset is where the chart says it is, with headroom left.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "content/catalog.h"
#include "content/chart_derive.h"
#include "content/composition.h"
#include "content/render.h"
#include "importer/mp3.h"
#include "support/temp_dir.h"
#include "tools/decode.h"

namespace tempolane::content {
namespace {

using importer::EncodeMp3;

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

}  // namespace
}  // namespace tempolane::content
