#include "meta/music/music_data.h"

#include <limits>
#include <type_traits>

#include "core/asset_manager.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

namespace tempolane {
namespace {

// Reads the members of one song record; a bad member is logged with the song it belongs to.
class SongReader {
  public:
    SongReader(const engine::Json& object, int position) : object_(object), position_(position) {}

    int Int(const char* key) const {
        const engine::Json* value = Member(key);
        if (!value) return 0;
        if (value->is_number_integer()) {
            auto n = value->get<long long>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return static_cast<int>(n);
        }
        return Bad(key, "a whole number", 0);
    }
    bool Bool(const char* key) const {
        const engine::Json* value = Member(key);
        if (!value) return false;
        if (value->is_boolean()) return value->get<bool>();
        return Bad(key, "true or false", false);
    }
    std::string Text(const char* key) const {
        const engine::Json* value = Member(key);
        if (!value) return {};
        if (value->is_string()) return value->get<std::string>();
        return Bad(key, "a text", std::string());
    }

  private:
    const engine::Json* Member(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }
    template <class T>
    T Bad(const char* key, const char* expected, T fallback) const {
        engine::Log::Warning(std::string(address::kMusicList) + ", song at position " +
                             std::to_string(position_) + ": \"" + key + "\" should be " + expected +
                             "; read as " + (std::is_same_v<T, std::string> ? "empty" : "0/false"));
        return fallback;
    }

    const engine::Json& object_;
    int position_;
};

MusicData ReadSong(const engine::Json& object, int position) {
    SongReader read(object, position);
    MusicData song;
    song.id = object.contains("id") ? read.Int("id") : position;
    song.name = read.Text("name");
    song.singer = read.Text("singer");
    song.coverUrl = read.Text("coverUrl");
    song.musicUrl = read.Text("musicUrl");
    song.noteConfigUrl = read.Text("noteConfigUrl");
    song.difficulty = read.Text("difficulty");
    song.unlockType = read.Int("unlockType");
    song.unlockValue = read.Int("unlockValue");
    song.isHot = read.Bool("isHot");
    song.isNew = read.Bool("isNew");
    song.area = read.Text("area");
    if (song.id != position)
        engine::Log::Warning(std::string(address::kMusicList) + ": the song at position " +
                             std::to_string(position) + " has id " + std::to_string(song.id) +
                             "; the song order and the first level expect id " +
                             std::to_string(position));
    return song;
}

}  // namespace

std::optional<MusicListParse> ParseMusicList(std::string_view text) {
    auto json = engine::ParseJson(text, address::kMusicList);
    if (!json) return std::nullopt;
    if (!json->is_array()) {
        engine::Log::Error(std::string(address::kMusicList) + ": expected a JSON array of songs");
        return std::nullopt;
    }
    MusicListParse list;
    for (size_t i = 0; i < json->size(); ++i) {
        const engine::Json& element = (*json)[i];
        int position = static_cast<int>(i) + 1;
        bool isRecord = element.is_object();
        if (isRecord) {
            list.songs.push_back(ReadSong(element, position));
        } else {
            engine::Log::Warning(std::string(address::kMusicList) + ": the element at position " +
                                 std::to_string(position) + " is not a song object; skipped");
            MusicData placeholder;
            placeholder.id = position;
            list.songs.push_back(std::move(placeholder));
        }
        list.isRecord.push_back(isRecord);
    }
    return list;
}

}  // namespace tempolane
