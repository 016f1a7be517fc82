#pragma once
// The player's imported songs on disk: <songs>/songs.json lists them with the
// shipped song list's fields, and <songs>/<id>/ holds each one's MP3, chart and
// cover. Every change is crash-safe: a song's folder is written under a
// temporary name and renamed into place, then the list is replaced whole by a
// rename, so a kill at any moment leaves the old list or the new one with a
// whole song.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tempolane::importer {

inline constexpr const char* kSongsList = "songs.json";

struct SongEntry {
    int id = 0;
    std::string name, singer, difficulty;
    double bpm = 0;
    double firstBeatMs = 0;
    std::string source;     // the imported file's name
    std::string audioHash;  // of the file's bytes: the same audio again replaces its entry
};

struct SongFiles {
    std::string mp3;
    std::string chart;  // chart file text
    std::string coverJpeg;
};

class SongLibrary {
  public:
    explicit SongLibrary(std::filesystem::path songsDir);

    const std::filesystem::path& folder() const { return folder_; }

    // The listed songs; nothing (with `why`) when the list exists but is damaged.
    std::optional<std::vector<SongEntry>> Read(std::string& why) const;
    // The id the audio already has, else the next free one (from 1001).
    static int IdFor(const std::vector<SongEntry>& songs, const std::string& audioHash);

    // Writes the song's folder and lists `entry` (replacing the entry of the
    // same id). `listing` runs between the folder's rename and the list's write.
    bool Install(const SongEntry& entry, const SongFiles& files, std::string& why,
                 const std::function<void()>& listing = {});
    // Takes song `id` off the list, then deletes its folder.
    bool Remove(int id, std::string& why);

  private:
    bool WriteList(const std::vector<SongEntry>& songs, std::string& why) const;
    void SweepLeftovers() const;

    std::filesystem::path folder_;
};

// Hex FNV-1a of a byte string: stable across runs and machines.
std::string AudioHash(std::string_view bytes);

}  // namespace tempolane::importer
