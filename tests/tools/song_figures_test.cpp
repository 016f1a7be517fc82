// The songs and sound effects the build wrote, decoded as the game decodes
// them: one loudness with headroom, drops that hit harder, enough above
// 300 Hz for a phone, grooves that differ from song to song and between a
// song's two drops, effects that sit under the music, and a song list that
// knows each song's beat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "content/catalog.h"
#include "content/effects.h"
#include "content/master.h"
#include "content/measure.h"
#include "tools/decode.h"

namespace tempolane::content {
namespace {

const std::string kAssets = TEMPOLANE_BUILT_ASSETS;

struct Decoded {
    Composition song;
    StereoSamples audio;
};

// Every song once for the whole suite: decoding and measuring take a while.
const std::vector<Decoded>& Songs() {
    static const std::vector<Decoded> songs = [] {
        std::vector<Decoded> out;
        for (const SongPlan& plan : Catalog())
            out.push_back(
                {Compose(plan), FromPcm16(DecodeGapless(kAssets + "/Music/Original/Audio/" +
                                                        plan.slug + ".mp3"))});
        return out;
    }();
    return songs;
}

TEST(SongFigures, OneLoudnessHeadroomPunchAndPresence) {
    for (const Decoded& d : Songs()) {
        ASSERT_FALSE(d.audio.empty()) << d.song.plan.slug;
        SongFigures f = MeasureSong(d.song, d.audio);
        std::printf("%-17s %s\n", d.song.plan.slug.c_str(), FormatFigures(f).c_str());
        EXPECT_NEAR(f.lufs, kTargetLufs, kLufsTolerance) << d.song.plan.slug;
        EXPECT_LE(f.truePeakDb, kMaxTruePeakDb) << d.song.plan.slug;
        EXPECT_GE(f.dropOverVerseDb, kMinDropOverVerseDb) << d.song.plan.slug;
        EXPECT_LE(f.highPassLossLu, kMaxHighPassLossLu) << d.song.plan.slug;
    }
}

TEST(SongFigures, GroovesDifferBetweenSongsAndBetweenDrops) {
    std::vector<std::vector<double>> firstDrops;
    for (const Decoded& d : Songs()) {
        std::vector<Section> drops = SectionsOf(d.song, SectionKind::Drop);
        ASSERT_GE(drops.size(), 2u);
        std::vector<double> a = OnsetPattern(d.song, drops[0], d.audio);
        std::vector<double> b = OnsetPattern(d.song, drops[1], d.audio);
        double r = Correlation(a, b);
        std::printf("%-17s drop 1 vs drop 2: %.2f\n", d.song.plan.slug.c_str(), r);
        EXPECT_LT(r, 0.9) << d.song.plan.slug << ": the second drop is the first again";
        firstDrops.push_back(a);
    }
    int pairs = 0, distinct = 0;
    for (size_t i = 0; i < firstDrops.size(); ++i) {
        for (size_t j = i + 1; j < firstDrops.size(); ++j) {
            double r = Correlation(firstDrops[i], firstDrops[j]);
            std::printf("%zu-%zu %.2f%s", i + 1, j + 1, r,
                        j + 1 == firstDrops.size() ? "\n" : "  ");
            ++pairs;
            distinct += r < 0.9;
        }
    }
    EXPECT_GE(distinct * 2, pairs) << distinct << " of " << pairs << " pairs differ";
}

TEST(EffectFigures, EachSitsUnderTheMusicAsPlayed) {
    for (const std::string& name : EffectNames()) {
        StereoSamples audio = FromPcm16(DecodeGapless(kAssets + "/Audio/FX/" + name + ".mp3"));
        ASSERT_FALSE(audio.empty()) << name;
        double played = MeanLoudness(audio, kSampleRate) + 20 * std::log10(EffectVolume(name));
        double under = kTargetLufs - played;
        std::printf("%-12s %.1f LU under the music\n", name.c_str(), under);
        const EffectMargin margin = EffectUnderMusic(name);
        EXPECT_GE(under, margin.least) << name;
        EXPECT_LE(under, margin.most) << name;
    }
}

// The damage sound must be told from a hit at once: short, and far lower
// (its waveform crosses zero several times less often).
TEST(EffectFigures, TheDamageSoundIsShortLowAndUnlikeTheHit) {
    struct Heard {
        double seconds = 0;    // until the last sample within 40 dB of the peak
        double crossings = 0;  // zero crossings a second, left channel, while audible
    };
    auto hear = [](const std::string& name) {
        StereoSamples audio = FromPcm16(DecodeGapless(kAssets + "/Audio/FX/" + name + ".mp3"));
        float peak = 0;
        for (float v : audio) peak = std::max(peak, std::fabs(v));
        size_t last = 0, crossings = 0;
        for (size_t i = 0; i < audio.size(); i += 2) {
            if (std::fabs(audio[i]) > 0.01f * peak) last = i / 2;
            if (i >= 2 && (audio[i - 2] < 0) != (audio[i] < 0) && i / 2 <= last) ++crossings;
        }
        Heard heard;
        heard.seconds = static_cast<double>(last) / kSampleRate;
        heard.crossings = heard.seconds > 0 ? crossings / heard.seconds : 0;
        return heard;
    };
    Heard hurt = hear("FX_Hurt"), hit = hear("FX_Hit");
    std::printf("FX_Hurt %.2f s, %.0f crossings/s; FX_Hit %.2f s, %.0f crossings/s\n", hurt.seconds,
                hurt.crossings, hit.seconds, hit.crossings);
    EXPECT_GT(hurt.seconds, 0.05);
    EXPECT_LT(hurt.seconds, 0.3);
    EXPECT_LT(hurt.crossings * 3, hit.crossings);
}

TEST(SongList, CarriesEachSongsBeat) {
    std::ifstream in(kAssets + "/Config/MusicList.json");
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), Catalog().size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_DOUBLE_EQ(list[i].value("bpm", 0.0), Catalog()[i].bpm);
        EXPECT_EQ(list[i].value("firstBeat", -1), 500);
    }
}

}  // namespace
}  // namespace tempolane::content
