// Imports of music made in the test: tempo and keys against the hits the
// synth placed, the difficulties, refusals, the list on disk, and a kill in
// the middle of the save.

#include "importer/song_import.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

#include "charting/chart.h"
#include "core/chart/note_config.h"
#include "importer/song_library.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"

namespace tempolane::importer {
namespace {

namespace fs = std::filesystem;
using testsupport::DrumLoop;
using testsupport::WriteSong;

// A file that cannot be opened and a file with no bytes both read as an empty string, with no
// error raised here.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under `root` with a hash of its bytes: what "unchanged" means for a folder.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    // The songs folder does not exist until something is imported, and the recursive iterator
    // would throw on a missing root, so a missing folder counts as an empty snapshot.
    if (!fs::exists(root, error)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file())
            files[fs::relative(item.path(), root).string()] = AudioHash(ReadFile(item.path()));
    return files;
}

// EXPECT is used because ASSERT cannot return from a function that yields a value. On a failed
// load the caller gets a default chart and carries on. WorstKeyMs scores a chart with no rows as
// 0, so it is the EXPECT here that fails the test.
NoteConfig ChartOf(const fs::path& songs, int id) {
    LoadedChart loaded = LoadChart(ReadFile(songs / std::to_string(id) / "chart.json"), "chart");
    EXPECT_TRUE(loaded.config) << loaded.error;
    return loaded.config ? *loaded.config : NoteConfig{};
}

// The largest distance from a key to the nearest hit of the song, in ms.
double WorstKeyMs(const NoteConfig& chart, const std::vector<double>& hits) {
    // Hits are in seconds and must be sorted, because lower_bound searches them by halves; row
    // times are in milliseconds. Each row needs at least one note, since its first one gives the
    // time. With hits at 1.0 and 1.5, a row at 1490 ms is 0.01 s from the next hit and 0.49 s from
    // the previous one, so it scores 10 ms.
    double worst = 0;
    for (const auto& row : chart.infoList) {
        const double t = row.front().time / 1000.0;
        auto it = std::lower_bound(hits.begin(), hits.end(), t);
        // The huge start value survives only when there are no hits at all, and then any row fails
        // the callers' 15 ms limit.
        double d = 1e9;
        if (it != hits.end()) d = *it - t;
        if (it != hits.begin()) d = std::min(d, t - *std::prev(it));
        worst = std::max(worst, d * 1000);
    }
    return worst;
}

// Each test gets its own temporary folder, with the test music beside the songs folder and not in
// it, so writing a source file never changes a snapshot of the songs.
class SongImport : public ::testing::Test {
  protected:
    ImportResult Import(const fs::path& file, const std::string& difficulty = "hard") {
        return ImportSong({file, difficulty, "", "", songs});
    }
    // Must stay declared before songs, whose initializer calls temp.path(); members are built in
    // declaration order.
    testsupport::TempDir temp;
    fs::path songs = temp.path() / "data" / "Songs";
};

TEST_F(SongImport, EveryFormatGivesTheTempoAndKeysOnTheHits) {
    const testsupport::SynthSong song = DrumLoop(40, [](double) { return 128.0; });
    const struct {
        const char* ext;
        const char* title;  // MP3s made here carry no tags: the file name serves
    } formats[] = {
        {".wav", "Loop Title"}, {".flac", "Loop Title"}, {".ogg", "Loop Title"}, {".mp3", "loop"}};
    for (const auto& [ext, title] : formats) {
        SCOPED_TRACE(ext);
        const fs::path file = temp.path() / (std::string("loop") + ext);
        ASSERT_TRUE(WriteSong(file, song.mono, "Loop Title"));
        const ImportResult result = Import(file);
        ASSERT_TRUE(result.ok) << result.line;
        EXPECT_NEAR(result.bpm, 128.0, 0.5);
        EXPECT_EQ(result.title, title);
        // 40 seconds at 128 BPM is about 85 beats, so this asks for roughly one row every two
        // beats at the least.
        EXPECT_GT(result.rows, 40);
        EXPECT_LT(WorstKeyMs(ChartOf(songs, result.id), song.hits), 15.0);
        EXPECT_NE(result.line.find("128"), std::string::npos) << result.line;
        EXPECT_NE(result.line.find(std::to_string(result.rows) + " rows"), std::string::npos);
    }
}

TEST_F(SongImport, TheTempoIsReadAtTheOctaveThatIsPlayed) {
    // A tracker locks on to half a fast loop (its snare falls on every other
    // beat), to the off-beat hats of a slow one, and to the kicks alone of a
    // fast backbeat; each must read as played.
    using testsupport::DrumPattern;
    const struct {
        double bpm;
        DrumPattern pattern;
        const char* ext;
    } cases[] = {
        {70, DrumPattern::FourOnTheFloor, ".wav"},  {85, DrumPattern::FourOnTheFloor, ".flac"},
        {100, DrumPattern::FourOnTheFloor, ".wav"}, {128, DrumPattern::FourOnTheFloor, ".flac"},
        {150, DrumPattern::FourOnTheFloor, ".wav"}, {165, DrumPattern::FourOnTheFloor, ".flac"},
        {180, DrumPattern::FourOnTheFloor, ".wav"}, {90, DrumPattern::Backbeat, ".flac"},
        {150, DrumPattern::Backbeat, ".wav"},       {170, DrumPattern::Backbeat, ".flac"},
    };
    int n = 0;
    for (const auto& [bpm, pattern, ext] : cases) {
        SCOPED_TRACE(testing::Message() << bpm << " BPM, pattern " << static_cast<int>(pattern));
        // The init capture gives the lambda a real variable, because a structured binding cannot
        // be captured by name before C++20. The 35 seconds keep the loop above the 30-second
        // minimum.
        const testsupport::SynthSong song = DrumLoop(
            35, [bpm = bpm](double) { return bpm; }, pattern);
        const fs::path file = temp.path() / ("loop" + std::to_string(n++) + ext);
        ASSERT_TRUE(WriteSong(file, song.mono));
        const ImportResult result = Import(file, "easy");
        ASSERT_TRUE(result.ok) << result.line;
        // Two percent is 1.4 BPM at 70 and 3.6 at 180, while a reading at half or double the tempo
        // is off by at least half of it, so an octave error cannot pass.
        EXPECT_NEAR(result.bpm, bpm, 0.02 * bpm) << result.line;
        EXPECT_LT(WorstKeyMs(ChartOf(songs, result.id), song.hits), 15.0);
    }
}

TEST_F(SongImport, ATempoThatChangesIsFollowedBeatByBeat) {
    // 100 BPM, then a jump to 140, then a slow drift back down, as a live band plays.
    const testsupport::SynthSong song = DrumLoop(60, [](double t) {
        // The drift loses 1.5 BPM a second from 40 s on: 132.5 BPM at 45 s and 110 at the end of
        // the 60 seconds.
        return t < 20 ? 100.0 : t < 40 ? 140.0 : 140.0 - (t - 40) * 1.5;
    });
    const fs::path file = temp.path() / "changes.wav";
    ASSERT_TRUE(WriteSong(file, song.mono));
    const ImportResult result = Import(file);
    ASSERT_TRUE(result.ok) << result.line;
    const NoteConfig chart = ChartOf(songs, result.id);
    EXPECT_LT(WorstKeyMs(chart, song.hits), 15.0);
    // WorstKeyMs judges only the rows that exist, so a chart that stopped at the tempo change
    // would pass it. Counting rows after 45 s, well into the drift, closes that gap.
    int late = 0;
    for (const auto& row : chart.infoList) late += row.front().time > 45000;
    EXPECT_GT(late, 10) << "the drifting end still has its rows";
}

TEST_F(SongImport, HarderDifficultiesGiveMoreRowsASecond) {
    const testsupport::SynthSong song = DrumLoop(40, [](double) { return 120.0; });
    const fs::path file = temp.path() / "loop.wav";
    ASSERT_TRUE(WriteSong(file, song.mono));
    // The audio is the same each time, so comparing row counts compares rows a second. Starting
    // from 0 also makes the easy chart have at least one row.
    int previous = 0;
    for (const char* difficulty : {"easy", "hard", "crazy"}) {
        const ImportResult result = Import(file, difficulty);
        ASSERT_TRUE(result.ok) << result.line;
        EXPECT_GT(result.rows, previous) << difficulty;
        previous = result.rows;
    }
}

TEST_F(SongImport, TheSameAudioTwiceKeepsOneEntryAndRemovalTakesItAway) {
    const fs::path first = temp.path() / "a.wav", second = temp.path() / "b.flac";
    ASSERT_TRUE(WriteSong(first, DrumLoop(35, [](double) { return 110.0; }).mono));
    ASSERT_TRUE(WriteSong(second, DrumLoop(35, [](double) { return 150.0; }).mono));
    const ImportResult a = Import(first, "easy");
    const ImportResult again = Import(first, "crazy");
    const ImportResult b = Import(second);
    // All three imports must succeed before the ids are compared; the lines of all three are
    // printed because the combined condition does not tell which one failed.
    ASSERT_TRUE(a.ok && again.ok && b.ok) << a.line << "\n" << again.line << "\n" << b.line;
    EXPECT_EQ(a.id, 1001);
    EXPECT_EQ(again.id, 1001);
    EXPECT_EQ(b.id, 1002);
    std::string why;
    auto listed = SongLibrary(songs).Read(why);
    ASSERT_TRUE(listed) << why;
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ(listed->front().difficulty, "crazy");  // the second import replaced the first
    EXPECT_EQ(Snapshot(songs).size(), 7u) << "two folders of three files, and the list";

    // The first removal takes the folder as well as the list entry. The second must be refused by
    // name of the id, and the other song keeps id 1002 instead of being renumbered.
    EXPECT_TRUE(RemoveSong(songs, 1001).ok);
    EXPECT_FALSE(fs::exists(songs / "1001"));
    const ImportResult missing = RemoveSong(songs, 1001);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.line.find("no imported song has id 1001"), std::string::npos);
    listed = SongLibrary(songs).Read(why);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().id, 1002);
}

TEST_F(SongImport, BadInputIsRefusedInOneLineAndChangesNothing) {
    const fs::path good = temp.path() / "good.wav";
    ASSERT_TRUE(WriteSong(good, DrumLoop(35, [](double) { return 120.0; }).mono));
    ASSERT_TRUE(Import(good).ok);
    // Taken after a good import, so each refusal is checked against a library that already has a
    // song and a list to damage.
    const auto before = Snapshot(songs);

    const fs::path dir = temp.path();
    ASSERT_TRUE(
        WriteSong(dir / "silence.wav", std::vector<float>(40 * testsupport::kSynthRate, 0)));
    // Quiet noise is not digital silence, so this reaches the loudness check with non-zero
    // samples. The louder noise below has to get past that check and fail for want of a beat.
    ASSERT_TRUE(WriteSong(dir / "hush.wav", testsupport::Noise(40, 0.002f)));
    ASSERT_TRUE(WriteSong(dir / "noise.ogg", testsupport::Noise(40, 0.5f)));
    ASSERT_TRUE(WriteSong(dir / "short.wav", DrumLoop(10, [](double) { return 120.0; }).mono));
    temp.Write("empty.mp3", "");
    temp.Write("notes.flac", "these are my notes, not a song\n");
    const std::string wav = ReadFile(good);
    // Cutting the bytes leaves the header at the front still promising the full length. About 12
    // of the 35 seconds remain, yet the reason must be the truncation and not the short length.
    temp.Write("cut.wav", wav.substr(0, wav.size() / 3));
    fs::create_directory(dir / "folder.wav");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so an
    // import that opened it before looking at the file type would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"silence.wav", "silent or nearly silent"},
        {"hush.wav", "silent or nearly silent"},
        {"noise.ogg", "no steady beat"},
        {"short.wav", "shorter than 30 seconds"},
        {"empty.mp3", "empty (0 bytes)"},
        {"notes.flac", "not a music file"},
        {"cut.wav", "truncated"},
        {"folder.wav", "a folder"},
        {"pipe.wav", "FIFO"},
        {"missing.wav", "no such file"},
    };
    for (const auto& c : cases) {
        const ImportResult result = Import(dir / c.file);
        EXPECT_FALSE(result.ok) << c.file;
        // rfind with position 0 can match only at the start, so this tests that the line begins
        // with the prefix.
        EXPECT_EQ(result.line.rfind(std::string("cannot import ") + c.file + ": ", 0), 0u)
            << result.line;
        EXPECT_NE(result.line.find(c.reason), std::string::npos) << result.line;
        EXPECT_EQ(result.line.find('\n'), std::string::npos);
        EXPECT_EQ(Snapshot(songs), before) << c.file;
    }
}

TEST_F(SongImport, AFullDiskRefusesTheSongAndLeavesTheFolderAsItWas) {
    const fs::path first = temp.path() / "first.wav", second = temp.path() / "second.wav";
    ASSERT_TRUE(WriteSong(first, DrumLoop(35, [](double) { return 100.0; }).mono));
    ASSERT_TRUE(WriteSong(second, DrumLoop(35, [](double) { return 130.0; }).mono));
    ASSERT_TRUE(Import(first).ok);
    const auto before = Snapshot(songs);
    // A file-size limit fails the writes as a full disk does, in a child so the limit stays there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, since a failed EXPECT in it would not reach the
    // parent's results. It leaves by _exit so that no destructor or test teardown runs a second
    // time on the folder it shares with the parent.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is 204,800 bytes for each file, so small files still fit. With SIGXFSZ
        // ignored, a write beyond it fails with an error instead of killing the process. The
        // source song was written before the fork and is not affected.
        const struct rlimit limit { 200 * 1024, 200 * 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ImportResult result = Import(second);
        const bool refused = !result.ok && result.line.find("disk full") != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so a crash stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the import was not refused as a full disk";
    EXPECT_EQ(Snapshot(songs), before);
}

TEST_F(SongImport, AKillBetweenTheFolderAndTheListLeavesTheOldListAndAWholeSong) {
    const fs::path first = temp.path() / "first.wav", second = temp.path() / "second.wav";
    ASSERT_TRUE(WriteSong(first, DrumLoop(35, [](double) { return 100.0; }).mono));
    ASSERT_TRUE(WriteSong(second, DrumLoop(35, [](double) { return 130.0; }).mono));
    ASSERT_TRUE(Import(first).ok);
    const std::string list = ReadFile(songs / kSongsList);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The last argument is called after the song's folder is in place and before the list is
        // written; leaving there stands for the kill. Status 9 proves the hook ran, while an
        // import that returned without calling it would end with 0.
        ImportSong({second, "hard", "", "", songs}, {}, [] { ::_exit(9); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the import reached its list";

    EXPECT_EQ(ReadFile(songs / kSongsList), list);
    for (const char* file : {"song.mp3", "chart.json", "cover.jpg"})
        EXPECT_GT(fs::file_size(songs / "1002" / file), 0u) << file;  // whole, if unlisted
    // The next import finds its way past what the killed one left.
    const ImportResult again = Import(second);
    // The leftover folder 1002 is not on the list, so it does not use up the id: the retry gets
    // 1002 again, not 1003.
    ASSERT_TRUE(again.ok) << again.line;
    EXPECT_EQ(again.id, 1002);
    std::string why;
    EXPECT_EQ(SongLibrary(songs).Read(why)->size(), 2u);
    // No entry with a dot name may remain at the top of the songs folder, from the killed import
    // or from the one that followed.
    for (const auto& item : fs::directory_iterator(songs))
        EXPECT_NE(item.path().filename().string()[0], '.') << item.path();
}

}  // namespace
}  // namespace tempolane::importer
