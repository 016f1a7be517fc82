#pragma once
// One song of the catalog as the song list describes it, with the player's
// unlock, stars and favourite mark and the song's parsed chart filled in while
// the catalog loads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/note_config.h"

namespace tempolane {

struct MusicData {
    int id = 0;  // the song at 1-based list position i has id i; imported ones from 1001
    std::string name;
    std::string singer;
    std::string coverUrl;  // "Assets/Music/" + area + "/Cover/" + coverUrl + ".jpg"
    std::string
        musicUrl;  // "Assets/Music/" + area + "/Audio/" + musicUrl + ".mp3", or a web address
    std::string noteConfigUrl;  // "Assets/Music/" + area + "/Config/" + noteConfigUrl + ".json"
    std::string difficulty;     // "easy", "hard" or "crazy"
    int unlockType = 0;         // 0 notes only, 1 advert only, 2 notes or advert
    int unlockValue = 0;        // price in notes
    bool isHot = false;
    bool isNew = false;
    std::string area;  // folder of the song's assets
    // The song's tempo, for what moves on the beat: beats a minute (0 when the
    // list does not say) and the song time of the first downbeat, in ms.
    float bpm = 0.0f;
    float firstBeat = 0.0f;
    // Progress and chart, filled while loading.
    int star = 0;
    bool isFavorite = false;
    bool isUnlock = false;
    // Null when the chart could not be loaded; shared with the chart cache.
    std::shared_ptr<const NoteConfig> noteConfig;

    bool HasChart() const { return noteConfig != nullptr; }
    bool IsWebAudio() const { return musicUrl.find("http") != std::string::npos; }
};

// One parsed song list: the songs in file order, and whether each element
// was a song record at all (an element that is not an object keeps its
// place, so positions still match ids, but it never gets a chart).
struct MusicListParse {
    std::vector<MusicData> songs;
    std::vector<bool> isRecord;
};

// The songs of a song-list text, or nothing (logged) when the text is not a
// JSON array. A member that is absent or of another kind reads as 0, empty or
// false, with a warning naming the song.
std::optional<MusicListParse> ParseMusicList(std::string_view text);

// The player's imported songs (address::kImportedList): ids from
// kFirstImportedId in any order; a song with a smaller id is skipped.
inline constexpr int kFirstImportedId = 1001;
std::optional<MusicListParse> ParseImportedMusicList(std::string_view text);

}  // namespace tempolane
