// Build-time generator of the game's songs: composes every song of the
// catalog, renders and encodes it, derives its chart, draws its cover, and
// writes the song list and the sound effects into an asset folder.
//
//   tempolane_songgen <asset folder> [--expect slug,slug,...]

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/catalog.h"
#include "charting/chart_check.h"
#include "content/chart_derive.h"
#include "content/composition.h"
#include "charting/cover.h"
#include "content/effects.h"
#include "content/loudness.h"
#include "content/master.h"
#include "content/measure.h"
#include "importer/mp3.h"
#include "content/render.h"
#include "content/tool_output.h"

namespace fs = std::filesystem;
using namespace tempolane::content;
using tempolane::importer::DecodeMp3;
using tempolane::importer::EncodeMp3;

namespace {

std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool MakeSong(const fs::path& root, const SongPlan& plan) {
    fs::path area = root / "Music" / kArea;
    Composition song = Compose(plan);
    Chart chart = DeriveChart(song, plan.difficulty, plan.seed ^ 0xC4A27ull);
    ChartReport report = CheckChart(chart, GoalsFor(plan.difficulty));
    for (const ChartIssue& issue : report.errors) Log(FormatIssue(plan.slug, issue));
    if (!report.Ok()) {
        Log(plan.slug + ": " + FormatSummary(report.summary));
        return false;
    }
    // Measured as the game will hear it: encoded and decoded again. What
    // encoding takes off (the top octave) is made up by a second master.
    StereoSamples mix = RenderMix(song);
    std::vector<uint8_t> mp3;
    SongFigures figures;
    double trimDb = 0;
    for (int round = 0; round < 3; ++round) {
        mp3 = EncodeMp3(MasterToPcm(mix, trimDb, nullptr), kSampleRate, 160);
        if (mp3.empty()) {
            Log(plan.slug + ": the MP3 encoder failed");
            return false;
        }
        figures = MeasureSong(song, FromPcm16(DecodeMp3(mp3)));
        double miss = kTargetLufs - figures.lufs;
        if (std::fabs(miss) < 0.15) break;
        trimDb += miss;
    }
    std::string problem = FiguresProblem(figures);
    if (!problem.empty()) {
        Log(plan.slug + ": " + problem + " (" + FormatFigures(figures) + ")");
        return false;
    }
    bool ok = WriteFile(area / "Audio" / (plan.slug + ".mp3"), AsText(mp3)) &&
              WriteFile(area / "Config" / (plan.slug + ".json"), ChartJson(chart));
    fs::create_directories(area / "Cover");
    ok = ok &&
         WriteJpeg((area / "Cover" / (plan.slug + ".jpg")).string(), DrawCover(plan.Look()), kCoverSize);
    Log(plan.slug + ": " + std::to_string(static_cast<int>(song.length)) + " s, " +
        FormatFigures(figures) + "; " + plan.difficulty + ", " + FormatSummary(report.summary));
    return ok;
}

// Each effect, decoded, must sit under the music by the planned margin at its volume.
bool EffectLevelOk(const std::string& name, const std::vector<uint8_t>& mp3) {
    double played =
        MeanLoudness(FromPcm16(DecodeMp3(mp3)), kSampleRate) + 20 * std::log10(EffectVolume(name));
    double under = kTargetLufs - played;
    const EffectMargin margin = EffectUnderMusic(name);
    if (under >= margin.least && under <= margin.most) return true;
    char text[112];
    std::snprintf(text, sizeof text, "%s: %.1f LU under the music as played (%.0f to %.0f)",
                  name.c_str(), under, margin.least, margin.most);
    Log(text);
    return false;
}

bool MakeEffects(const fs::path& root) {
    bool ok = true;
    for (const std::string& name : EffectNames()) {
        std::vector<uint8_t> mp3 = EncodeMp3(RenderEffect(name), kSampleRate, 160);
        ok = !mp3.empty() && EffectLevelOk(name, mp3) &&
             WriteFile(root / "Audio" / "FX" / (name + ".mp3"), AsText(mp3)) && ok;
    }
    return ok;
}

// The build lists the files it expects; a catalog that drifted from it fails loudly.
bool MatchesExpected(const std::string& expected) {
    std::string slugs;
    for (const SongPlan& p : Catalog()) slugs += (slugs.empty() ? "" : ",") + p.slug;
    if (expected.empty() || expected == slugs) return true;
    Log("the build expects songs \"" + expected + "\" but the catalog has \"" + slugs + "\"");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <asset folder> [--expect slug,slug,...]\n", argv[0]);
        return 2;
    }
    fs::path root = argv[1];
    std::string expected = argc >= 4 && std::string(argv[2]) == "--expect" ? argv[3] : "";
    if (!MatchesExpected(expected)) return 1;

    const std::vector<SongPlan>& songs = Catalog();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{WriteFile(root / "Config" / "MusicList.json", MusicListJson(songs))};
    // A few hundred megabytes a song: a few at a time, however many cores.
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i; (i = next++) < songs.size();)
                if (!MakeSong(root, songs[i])) ok = false;
        });
    }
    if (!MakeEffects(root)) ok = false;
    for (std::thread& t : threads) t.join();
    return ok ? 0 : 1;
}
