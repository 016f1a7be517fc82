#pragma once
// The game's own songs: what the song list says about each one, and the
// musical and visual choices its composition and cover start from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "charting/cover.h"

namespace tempolane::content {

// The pipeline speaks the chart builder's names (rows, covers, the seeded
// random source) as its own: the game and the tools share one copy of them.
using namespace charting;

// Folder of every generated song's audio, chart and cover.
inline constexpr const char* kArea = "Original";

enum class Scale { Major, Minor, Dorian };
// Drum patterns of a bar.
enum class Groove { FourOnTheFloor, HalfTime, Shuffle, Breakbeat };
// Orders of sections: 0 the classic verse-build-drop twice, 1 a long second
// drop after a long break, 2 straight into a first drop with the verse after it.
inline constexpr int kFormCount = 3;
// Sounds of a part: every song picks one of each.
inline constexpr int kPatchCount = 3;


struct SongPlan {
    int id = 0;
    std::string name;
    std::string singer;
    std::string slug;  // coverUrl, musicUrl and noteConfigUrl
    std::string difficulty;
    int unlockType = 0;
    int unlockValue = 0;
    bool isHot = false;
    bool isNew = false;
    // Music.
    double bpm = 120;
    int root = 48;  // MIDI note of the tonic, bass octave
    Scale scale = Scale::Major;
    std::array<int, 4> progression{0, 4, 5, 3};  // scale degrees, one chord per bar
    int energy = 1;                              // 0 calm, 1 driving, 2 fierce
    Groove groove = Groove::FourOnTheFloor;      // verses and the first drop
    Groove secondGroove = Groove::Breakbeat;     // the second drop
    int form = 0;
    int bassPatch = 0, padPatch = 0, leadPatch = 0, kit = 0;
    uint64_t seed = 1;
    // Cover.
    Rgb top, bottom, accent;
    Motif motif = Motif::Sun;

    charting::CoverLook Look() const { return {top, bottom, accent, motif, seed}; }
};

// Every song, ids 1..N in list order.
const std::vector<SongPlan>& Catalog();

// Song time of every song's first downbeat, in milliseconds.
int FirstBeatMs();

// The song list file ("Config/MusicList.json") for the given songs, with each
// song's tempo (`bpm`) and first downbeat (`firstBeat`, ms) beside the game's fields.
// The song list file ("Config/MusicList.json") for the given songs.
std::string MusicListJson(const std::vector<SongPlan>& songs);

}  // namespace tempolane::content
