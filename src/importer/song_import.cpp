/*
 * Runs an import from file to installed song, and removes songs again. ImportSong passes the
 * decoded audio through analysis, charting, cover drawing and MP3 encoding, and each step can end
 * the import with a one-line refusal. The song library is opened only once all of a song's parts
 * exist in memory, so a failure before that never reaches it. A hash of the decoded samples ties
 * the parts together: it seeds chart and cover, helps choose the id and is stored with the entry.
 */
#include "importer/song_import.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "charting/cover.h"
#include "importer/analysis.h"
#include "importer/audio_file.h"
#include "importer/mp3.h"
#include "importer/song_chart.h"
#include "importer/song_library.h"

namespace tempolane::importer {

namespace {

constexpr int kMp3Kbps = 192;
constexpr int kMaxMp3Rate = 48000;  // LAME's ceiling; higher rates are halved until under it

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Interleaved stereo 16-bit at a rate LAME takes; mono is doubled, more channels keep two.
std::vector<int16_t> StereoPcm(const DecodedAudio& audio, int& rate) {
    // Halving keeps the factor whole: 96000 Hz becomes 48000 with factor 2, 192000 becomes 48000
    // with factor 4, and 44100 stays with factor 1.
    int factor = 1;
    rate = audio.rate;
    while (rate > kMaxMp3Rate) rate /= 2, factor *= 2;
    // Rounds down, so up to factor - 1 frames at the end are dropped and the sum below never reads
    // past the samples.
    const size_t frames = audio.Frames() / factor;
    std::vector<int16_t> out(frames * 2);
    auto sample = [](float x) {
        // Without the clamp a decoded peak above 1.0 would not fit 16 bits; full scale maps to
        // 32767 and -32767.
        return static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767));
    };
    for (size_t f = 0; f < frames; ++f)
        for (int side = 0; side < 2; ++side) {
            // Mono has only channel 0, so both sides read it; with more than two channels, the
            // first two are used.
            const int channel = std::min(side, audio.channels - 1);
            float sum = 0;
            // Averages `factor` neighbouring frames into one, which softens the high frequencies
            // that the lower rate cannot hold.
            for (int k = 0; k < factor; ++k)
                sum += audio.samples[(f * factor + k) * audio.channels + channel];
            out[2 * f + side] = sample(sum / factor);
        }
    return out;
}

// Starts from a fresh result, so `ok` stays false and the stage times measured so far are not
// passed on.
ImportResult Refuse(const ImportRequest& request, const std::string& why) {
    ImportResult result;
    result.line = "cannot import " + request.file.filename().string() + ": " + why;
    return result;
}

std::string TitleOf(const ImportRequest& request, const DecodedAudio& audio) {
    if (!request.title.empty()) return request.title;
    if (!audio.title.empty()) return audio.title;
    return request.file.stem().string();
}

// The request wins over the tag, as for the title, but the last resort is a fixed text and not the
// file name.
std::string ArtistOf(const ImportRequest& request, const DecodedAudio& audio) {
    if (!request.artist.empty()) return request.artist;
    return audio.artist.empty() ? std::string("Unknown artist") : audio.artist;
}

// " at 2:31.4" for a row of the chart, empty for the chart as a whole.
std::string WhereInSong(const charting::Chart& chart, int group) {
    // MakeChart reports a chart with too few rows as group -1, which must not be used as an index.
    if (group < 0 || group >= static_cast<int>(chart.infoList.size())) return {};
    const double seconds = chart.infoList[group].front().time / 1000.0;
    char text[32];
    // A row at 151400 ms gives 151.4 seconds and so " at 2:31.4"; the zero padding turns 5 seconds
    // into "05.0".
    std::snprintf(text, sizeof text, " at %d:%04.1f", static_cast<int>(seconds) / 60,
                  std::fmod(seconds, 60.0));
    return text;
}

// Reads the hash as hexadecimal. strtoull stops at the largest 64-bit value, so hashes longer than
// 16 digits would share one seed.
uint64_t SeedOf(const std::string& hash) {
    return std::strtoull(hash.c_str(), nullptr, 16);
}

}  // namespace

bool IsDifficulty(const std::string& difficulty) {
    return difficulty == "easy" || difficulty == "hard" || difficulty == "crazy";
}

ImportResult ImportSong(const ImportRequest& request, const ImportProgress& progress,
                        const std::function<void()>& listing) {
    auto stage = [&](ImportStage s, float done) {
        // Calling an empty std::function throws, and the header lets `progress` be left out.
        if (progress) progress(s, done);
    };
    // Checked first, so a wrong difficulty is refused before any decoding.
    if (!IsDifficulty(request.difficulty))
        return Refuse(request, "the difficulty must be easy, hard or crazy");
    ImportResult result;
    auto clock = std::chrono::steady_clock::now();
    stage(ImportStage::Decode, 0.0f);
    std::string why;
    std::optional<DecodedAudio> audio = ReadAudioFile(request.file, why);
    if (!audio) return Refuse(request, why);
    result.times.decode = SecondsSince(clock);

    clock = std::chrono::steady_clock::now();
    stage(ImportStage::Analyse, 0.15f);
    const SongAnalysis analysis = Analyse(audio->Mono(), audio->rate);
    result.times.analysis = SecondsSince(clock);
    if (std::string problem = RhythmProblem(analysis); !problem.empty())
        return Refuse(request, problem);

    clock = std::chrono::steady_clock::now();
    stage(ImportStage::Chart, 0.45f);
    // Taken over the decoded samples and not the file's bytes, so changing only the title or
    // artist tag leaves the hash as it was.
    const std::string hash =
        AudioHash(std::string_view(reinterpret_cast<const char*>(audio->samples.data()),
                                   audio->samples.size() * sizeof(float)));
    const SongChart chart = MakeChart(analysis, request.difficulty, SeedOf(hash));
    if (!chart.report.Ok()) {
        // Only the first error is shown, since the player gets a single line.
        const charting::ChartIssue& issue = chart.report.errors.front();
        return Refuse(request, "its chart failed the check" +
                                   WhereInSong(chart.chart, issue.group) + " (" + issue.reason +
                                   ")");
    }
    const charting::CoverLook look = CoverFor(analysis, SeedOf(hash));
    const std::string cover = charting::EncodeJpeg(charting::DrawCover(look), charting::kCoverSize);
    // The chart time covers the hash and the cover as well as the rows.
    result.times.chart = SecondsSince(clock);

    clock = std::chrono::steady_clock::now();
    stage(ImportStage::Encode, 0.6f);
    int rate = 0;
    // `rate` is set by StereoPcm and may be lower than the file's; the encoder must get this one,
    // or the song would play at the wrong speed.
    const std::vector<int16_t> pcm = StereoPcm(*audio, rate);
    const std::vector<uint8_t> mp3 = EncodeMp3(pcm, rate, kMp3Kbps);
    result.times.encode = SecondsSince(clock);
    if (mp3.empty() || cover.empty())
        return Refuse(request, "the MP3 or the cover could not be made");

    stage(ImportStage::Save, 0.95f);
    SongLibrary library(request.songsDir);
    // The list is needed before installing, because the id is chosen from the songs already there
    // and the hash.
    std::optional<std::vector<SongEntry>> songs = library.Read(why);
    if (!songs) return Refuse(request, why);
    SongEntry entry;
    entry.id = SongLibrary::IdFor(*songs, hash);
    entry.name = TitleOf(request, *audio);
    entry.singer = ArtistOf(request, *audio);
    entry.difficulty = request.difficulty;
    entry.bpm = analysis.bpm;
    entry.firstBeatMs = chart.firstBeatMs;
    entry.source = request.file.filename().string();
    entry.audioHash = hash;
    SongFiles files{std::string(mp3.begin(), mp3.end()), charting::ChartJson(chart.chart), cover};
    if (!library.Install(entry, files, why, listing)) return Refuse(request, why);

    // Set only after Install has succeeded; the fields below describe the saved song.
    result.ok = true;
    result.id = entry.id;
    result.title = entry.name;
    result.bpm = analysis.bpm;
    result.rows = static_cast<int>(chart.chart.infoList.size());
    char line[512];
    // snprintf cuts the line at 511 characters, so a very long title or artist can push out the
    // rest, but never overruns the buffer.
    std::snprintf(line, sizeof line, "imported \"%s\" by %s as song %d: %.1f BPM, %s, %d rows",
                  entry.name.c_str(), entry.singer.c_str(), entry.id, result.bpm,
                  entry.difficulty.c_str(), result.rows);
    result.line = line;
    return result;
}

// Takes the id as given and leaves it to the library to refuse; on failure the result's id stays 0
// and the line holds the reason.
ImportResult RemoveSong(const std::filesystem::path& songsDir, int id) {
    ImportResult result;
    std::string why;
    SongLibrary library(songsDir);
    if (!library.Remove(id, why)) {
        result.line = "cannot remove song " + std::to_string(id) + ": " + why;
        return result;
    }
    result.ok = true;
    result.id = id;
    result.line = "removed song " + std::to_string(id);
    return result;
}

}  // namespace tempolane::importer
