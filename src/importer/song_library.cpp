/*
 * Stores imported songs as one folder per id beside a JSON list, and treats the list as the record
 * of what exists. Install and Remove both load the list with Read, edit the vector in memory and
 * hand all of it to WriteList, so the file is never patched in place. Install puts the folder in
 * place before listing it, while Remove unlists before deleting, so an interruption between the
 * two steps leaves at most an unlisted folder. Failures come back as false or nullopt with the
 * reason in `why`.
 */
#include "importer/song_library.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/asset_manager.h"
#include "engine/fs/regular_file.h"
#include "meta/music/music_data.h"

namespace tempolane::importer {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kWorkPrefix = ".work-";  // a song folder being written
constexpr const char* kOldPrefix = ".old-";    // a replaced song folder, about to go
constexpr size_t kMaxListBytes = 16 << 20;

// The URLs are derived from the id (1001 gives "1001/cover") and bpm is rounded to two decimals,
// so 128.456 is stored as 128.46. Read takes back only the SongEntry fields, so the fixed members
// such as unlockType return to these values at each rewrite of the list.
Json ToJson(const SongEntry& e) {
    const std::string id = std::to_string(e.id);
    return {{"id", e.id},
            {"name", e.name},
            {"singer", e.singer},
            {"coverUrl", id + "/cover"},
            {"musicUrl", id + "/song"},
            {"noteConfigUrl", id + "/chart"},
            {"difficulty", e.difficulty},
            {"unlockType", 0},
            {"unlockValue", 0},
            {"isHot", false},
            {"isNew", true},
            {"area", address::kImportedArea},
            {"bpm", std::round(e.bpm * 100) / 100},
            {"firstBeat", e.firstBeatMs},
            {"source", e.source},
            {"audioHash", e.audioHash}};
}

// A missing key and a value of the wrong type both give the fallback, so one bad member does not
// cost the whole entry.
template <class T>
T Member(const Json& object, const char* key, T fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        return fallback;
    }
}

// The whole file is on disk before the rename makes it the one that counts.
bool WriteDurably(const fs::path& file, std::string_view data, std::string& why) {
    std::string reason;
    const int fd = engine::OpenRegularForWrite(file, reason);
    if (fd < 0) {
        why = "cannot write " + file.string() + ": " + reason;
        return false;
    }
    const bool ok = engine::WriteAll(fd, data) && ::fsync(fd) == 0;
    // The close runs even after a failed write, so the descriptor is not leaked, and its result
    // counts because some file systems report a write error only here.
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        why = "cannot write " + file.string() + " (is the disk full?)";
        return false;
    }
    return true;
}

}  // namespace

std::string AudioHash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes are taken as unsigned char because a signed one would sign-extend from 0x80 up and
    // change the hash. The product wraps modulo 2^64, and empty input leaves the starting value.
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

SongLibrary::SongLibrary(fs::path songsDir) : folder_(std::move(songsDir)) {}

std::optional<std::vector<SongEntry>> SongLibrary::Read(std::string& why) const {
    std::vector<SongEntry> songs;
    const engine::FileRead file = engine::ReadRegularFile(folder_ / kSongsList, kMaxListBytes);
    // No list yet means an empty library, not a failure, which lets the first import go through.
    if (file.error == engine::FileReadError::Missing) return songs;
    if (!file.ok()) {
        why =
            "the song list " + (folder_ / kSongsList).string() + " cannot be read: " + file.reason;
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which fails the array
    // test below.
    const Json list = Json::parse(file.bytes, nullptr, false);
    if (!list.is_array()) {
        why = "the song list " + (folder_ / kSongsList).string() +
              " is damaged (not a JSON list); fix or remove it";
        return std::nullopt;
    }
    for (const Json& item : list) {
        if (!item.is_object()) continue;
        SongEntry e;
        e.id = Member(item, "id", 0);
        // An entry without a usable id reads as 0 and is dropped here. Whatever this loop skips
        // also disappears from the file at the next WriteList.
        if (e.id < kFirstImportedId) continue;
        e.name = Member<std::string>(item, "name", "");
        e.singer = Member<std::string>(item, "singer", "");
        e.difficulty = Member<std::string>(item, "difficulty", "");
        e.bpm = Member(item, "bpm", 0.0);
        e.firstBeatMs = Member(item, "firstBeat", 0.0);
        e.source = Member<std::string>(item, "source", "");
        e.audioHash = Member<std::string>(item, "audioHash", "");
        songs.push_back(std::move(e));
    }
    return songs;
}

// The result is one past the highest id, so gaps are not filled: 1001 and 1005 give 1006. An empty
// list gives kFirstImportedId.
int SongLibrary::IdFor(const std::vector<SongEntry>& songs, const std::string& audioHash) {
    int next = kFirstImportedId;
    for (const SongEntry& e : songs) {
        if (e.audioHash == audioHash) return e.id;
        next = std::max(next, e.id + 1);
    }
    return next;
}

bool SongLibrary::WriteList(const std::vector<SongEntry>& songs, std::string& why) const {
    Json list = Json::array();
    for (const SongEntry& e : songs) list.push_back(ToJson(e));
    const fs::path file = folder_ / kSongsList;
    // The temporary file sits in the same folder so that the rename stays on one file system and
    // replaces the list in one step.
    const fs::path work = folder_ / (std::string(kSongsList) + ".new");
    if (!WriteDurably(work, list.dump(2) + "\n", why)) {
        std::error_code ignored;
        fs::remove(work, ignored);
        return false;
    }
    std::error_code error;
    fs::rename(work, file, error);
    if (error) {
        why = "cannot replace " + file.string() + ": " + error.message();
        fs::remove(work, error);
        return false;
    }
    return true;
}

// What an earlier import left when it was killed: never listed, so never needed.
void SongLibrary::SweepLeftovers() const {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder_, error)) {
        const std::string name = item.path().filename().string();
        if (name.starts_with(kWorkPrefix) || name.starts_with(kOldPrefix))
            fs::remove_all(item, error);
    }
}

bool SongLibrary::Install(const SongEntry& entry, const SongFiles& files, std::string& why,
                          const std::function<void()>& listing) {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        why = "cannot make the folder " + folder_.string() + ": " + error.message();
        return false;
    }
    // Reading comes before any song file is written, so a damaged list stops the import early.
    std::optional<std::vector<SongEntry>> songs = Read(why);
    if (!songs) return false;
    // The sweep must come before this import creates its own work folder, whose name matches the
    // same prefix.
    SweepLeftovers();
    const std::string id = std::to_string(entry.id);
    // For song 1001 and process 4242 the folders are ".work-1001-4242" and ".old-1001-4242".
    const std::string tag = id + "-" + std::to_string(::getpid());
    const fs::path work = folder_ / (kWorkPrefix + tag);
    const fs::path final = folder_ / id;
    const fs::path old = folder_ / (kOldPrefix + tag);
    fs::create_directory(work, error);
    const bool written = !error && WriteDurably(work / "song.mp3", files.mp3, why) &&
                         WriteDurably(work / "chart.json", files.chart, why) &&
                         WriteDurably(work / "cover.jpg", files.coverJpeg, why);
    if (!written) {
        if (error) why = "cannot make the folder " + work.string() + ": " + error.message();
        fs::remove_all(work, error);
        return false;
    }
    // A rename cannot replace a folder that has files in it, so an existing song is moved aside
    // first and kept for the rollback below.
    if (fs::exists(final, error)) fs::rename(final, old, error);
    fs::rename(work, final, error);
    if (error) {
        why = "cannot move the song into " + final.string() + ": " + error.message();
        fs::remove_all(work, error);
        if (fs::exists(old, error)) fs::rename(old, final, error);
        return false;
    }
    if (listing) listing();
    // Dropping the same id before the append makes a repeated import replace its entry instead of
    // listing it twice.
    std::erase_if(*songs, [&](const SongEntry& e) { return e.id == entry.id; });
    songs->push_back(entry);
    std::sort(songs->begin(), songs->end(),
              [](const SongEntry& a, const SongEntry& b) { return a.id < b.id; });
    if (!WriteList(*songs, why)) return false;
    fs::remove_all(old, error);
    return true;
}

bool SongLibrary::Remove(int id, std::string& why) {
    std::optional<std::vector<SongEntry>> songs = Read(why);
    if (!songs) return false;
    const size_t before = songs->size();
    std::erase_if(*songs, [&](const SongEntry& e) { return e.id == id; });
    if (songs->size() == before) {
        why = "no imported song has id " + std::to_string(id);
        return false;
    }
    if (!WriteList(*songs, why)) return false;
    std::error_code error;
    // Errors are ignored because the song is already unlisted. If a folder stays behind and its id
    // is given out again, Install moves it aside.
    fs::remove_all(folder_ / std::to_string(id), error);
    return true;
}

}  // namespace tempolane::importer
