/*
 * Turns the text of a song list into MusicData records plus a parallel flag that tells real song
 * objects from placeholders. Both parsers walk the array through ForEachRecord, build each song
 * with ReadSong and finish by dropping repeated ids. The shipped list ties ids to places, so an
 * element that is not an object leaves a placeholder behind, while the imported list leaves such
 * an element out. The two vectors must stay the same length, because callers index them together.
 */
#include "meta/music/music_data.h"

#include <set>

#include "core/asset_manager.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "meta/data/record_list.h"

namespace tempolane {
namespace {

// `position` doubles as the fallback id. A third shipped song without an id gets 3; an imported
// one gets 0, which is below kFirstImportedId and so is skipped by its parser.
MusicData ReadSong(const engine::Fields& read, int position, bool shipped) {
    MusicData song;
    song.id = read.Int("id", position);
    song.name = read.Text("name");
    song.singer = read.Text("singer");
    song.coverUrl = read.Text("coverUrl");
    song.musicUrl = read.Text("musicUrl");
    song.noteConfigUrl = read.Text("noteConfigUrl");
    song.difficulty = read.Text("difficulty");
    song.unlockType = read.Int("unlockType", 0);
    song.unlockValue = read.Int("unlockValue", 0);
    song.isHot = read.Bool("isHot", false);
    song.isNew = read.Bool("isNew", false);
    song.area = read.Text("area");
    song.bpm = read.Float("bpm", 0.0f);
    song.firstBeat = read.Float("firstBeat", 0.0f);
    // Only a warning: the song keeps the id its record gave.
    if (shipped && song.id != position)
        engine::Log::Warning(std::string(address::kMusicList) + ": the song at position " +
                             std::to_string(position) + " has id " + std::to_string(song.id) +
                             "; the song order and the first level expect id " +
                             std::to_string(position));
    return song;
}

// A repeated id would make two songs share progress and charts; the first is kept.
void DropRepeatedSongs(MusicListParse& list, const char* where) {
    std::set<int> seen;
    // Song and flag are kept or dropped in the same step, so index i still means the same element
    // in both vectors.
    MusicListParse kept;
    for (size_t i = 0; i < list.songs.size(); ++i) {
        if (!FirstWithId(seen, list.songs[i].id, where)) continue;
        kept.songs.push_back(std::move(list.songs[i]));
        kept.isRecord.push_back(list.isRecord[i]);
    }
    list = std::move(kept);
}

}  // namespace

std::optional<MusicListParse> ParseMusicList(std::string_view text) {
    MusicListParse list;
    // The 1-based place of the element about to be added, so it must be read before the push: with
    // two songs in the list it gives 3.
    auto position = [&list] { return static_cast<int>(list.songs.size()) + 1; };
    bool isList = ForEachRecord(
        text, address::kMusicList,
        [&](const engine::Fields& fields) {
            list.songs.push_back(ReadSong(fields, position(), true));
            list.isRecord.push_back(true);
        },
        [&](size_t) {
            engine::Log::Warning(std::string(address::kMusicList) + ": the element at position " +
                                 std::to_string(position()) + " is not a song object; skipped");
            MusicData placeholder;
            placeholder.id = position();
            list.songs.push_back(std::move(placeholder));
            list.isRecord.push_back(false);
        });
    // An empty array is still a list and gives an empty result; only text that is no array gives
    // nullopt.
    if (!isList) return std::nullopt;
    DropRepeatedSongs(list, address::kMusicList);
    return list;
}

std::optional<MusicListParse> ParseImportedMusicList(std::string_view text) {
    MusicListParse list;
    const char* where = address::kImportedList;
    bool isList = ForEachRecord(
        text, where,
        [&](const engine::Fields& fields) {
            MusicData song = ReadSong(fields, 0, false);
            if (song.id < kFirstImportedId) {
                engine::Log::Warning(std::string(where) + ": song id " + std::to_string(song.id) +
                                     " is below " + std::to_string(kFirstImportedId) +
                                     ", the first id of an imported song; skipped");
                return;
            }
            list.songs.push_back(std::move(song));
            list.isRecord.push_back(true);
        },
        [&](size_t index) {
            engine::Log::Warning(std::string(where) + ": the element at index " +
                                 std::to_string(index) + " is not a song object; skipped");
        });
    if (!isList) return std::nullopt;
    DropRepeatedSongs(list, where);
    return list;
}

}  // namespace tempolane
