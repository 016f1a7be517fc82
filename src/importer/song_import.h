#pragma once
// Turns a music file into a song of the player's own: decode, analyse, chart,
// prove, encode, cover, save (song_library.h). Runs on the thread that calls
// it, start to end; the window calls it from a worker.

#include <filesystem>
#include <functional>
#include <string>

namespace tempolane::importer {

struct ImportRequest {
    std::filesystem::path file;
    std::string difficulty = "easy";  // "easy", "hard" or "crazy"
    std::string title, artist;        // empty: from the tags, else the file name
    std::filesystem::path songsDir;   // <data folder>/Songs
};

enum class ImportStage { Decode, Analyse, Chart, Encode, Save };
// Called as each stage begins, with the share of the work done so far (0..1).
using ImportProgress = std::function<void(ImportStage, float)>;

struct ImportTimes {
    double decode = 0, analysis = 0, chart = 0, encode = 0;  // seconds
};

struct ImportResult {
    bool ok = false;
    int id = 0;
    std::string title;
    double bpm = 0;
    int rows = 0;
    // One line for the player: what was imported, or why not.
    std::string line;
    ImportTimes times;
};

// `listing` runs between the song folder's rename and the list's write.
ImportResult ImportSong(const ImportRequest& request, const ImportProgress& progress = {},
                        const std::function<void()>& listing = {});
ImportResult RemoveSong(const std::filesystem::path& songsDir, int id);

// The difficulties a song can be imported at.
bool IsDifficulty(const std::string& difficulty);

}  // namespace tempolane::importer
