/*
 * Builds the song catalog at start and drives the scene's music player. Init reads the saved
 * progress, then the shipped list, then the player's own list, and reports ready when every chart
 * request has been answered; a later import replaces only the tail of the catalog behind the
 * shipped songs. Preloads and plays both run through LoadIntoPlayer, which numbers each request so
 * that a late clip can't displace a newer one. Asynchronous answers check a Lifetime handle before
 * they touch the manager.
 */
#include "meta/music/music_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "core/asset_manager.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/assets/asset_catalog.h"
#include "engine/audio/audio_source.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "core/global.h"

namespace tempolane {
namespace {

// A saved progress map, read entry by entry by the store (one damaged entry
// costs only itself and the original is kept aside); a missing map is put into
// the store at once, empty.
template <class V>
std::map<int, V> ReadSavedMap(DataManager& store, const char* key) {
    return store.GetData<std::map<int, V>>(key, {});
}

// Searches with find, so asking about a song without progress adds no entry to the map that is
// later saved.
template <class V>
V Lookup(const std::map<int, V>& map, int id, V fallback) {
    auto it = map.find(id);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

MusicManager& MusicManager::Instance() {
    return GameContext::Current().Get<MusicManager>();
}

MusicManager::MusicManager() = default;
MusicManager::~MusicManager() = default;

void MusicManager::Init(std::function<void()> finished) {
    // Lets every way out call done() without checking whether the caller passed a callback.
    auto done = [finished = std::move(finished)] {
        if (finished) finished();
    };
    if (initStarted_) {
        engine::Log::Warning("MusicManager: Init was called again; the song list is loaded once");
        done();
        return;
    }
    // Set before anything is loaded, so the list is requested once even if a second call comes
    // while the first is still waiting. It also stays set after a failed load.
    initStarted_ = true;
    // The maps must be filled before any list arrives, since RequestCharts copies them into the
    // songs.
    ReadProgress();
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        engine::Log::Error(
            "MusicManager: no asset service in the scene, so no song list; "
            "the catalog is empty");
        done();
        return;
    }
    // The callback can outlive the manager. It tests this handle first, because `this` may be gone
    // by then.
    engine::Ref<engine::Lifetime> life(&lifetime_);
    assets->LoadAssetAsync<TextAsset>(address::kMusicList,
                                      [this, life, done](std::shared_ptr<TextAsset> text) {
                                          if (!life) return;
                                          OnMusicListLoaded(text.get(), done);
                                      });
}

void MusicManager::ReadProgress() {
    DataManager& store = DataManager::Instance();
    unlockMusicDic = ReadSavedMap<bool>(store, keys::kUnlockMusicDic);
    starMusicDic = ReadSavedMap<int>(store, keys::kStarMusicDic);
    favouriteMusicDic = ReadSavedMap<bool>(store, keys::kFavouriteMusicDic);
}

// A song with no saved entry comes out locked, with 0 stars and no favourite mark. The same path
// serves the start and a re-read after an import, so a song that is imported again gets its stars
// and mark back from the maps by id.
void MusicManager::ApplyProgress(MusicData& song) const {
    // The player's own songs are theirs from the start.
    song.isUnlock = song.area == address::kImportedArea || Lookup(unlockMusicDic, song.id, false);
    song.star = Lookup(starMusicDic, song.id, 0);
    song.isFavorite = Lookup(favouriteMusicDic, song.id, false);
}

void MusicManager::OnMusicListLoaded(const TextAsset* text, const std::function<void()>& finished) {
    if (!text) {
        engine::Log::Error(std::string("MusicManager: the song list ") + address::kMusicList +
                           " could not be read; the catalog is empty");
        finished();
        return;
    }
    auto parsed = ParseMusicList(text->text);
    if (!parsed) {
        engine::Log::Error(std::string("MusicManager: the song list ") + address::kMusicList +
                           " is not a list of songs; the catalog is empty");
        finished();
        return;
    }
    musicList = std::move(parsed->songs);
    isRecord_ = std::move(parsed->isRecord);
    // Taken before the imported songs are appended, as a re-read cuts the catalog back to this
    // length. With 20 shipped and 3 imported songs it stays 20 while musicList holds 23.
    shippedCount_ = musicList.size();
    ReadImportedList([this, finished](std::optional<MusicListParse> imported) {
        // Must come before RequestCharts, which keeps pointers into musicList; appending
        // afterwards could move the songs those pointers refer to. An unreadable imported list
        // just leaves the shipped songs.
        if (imported) AppendImported(std::move(*imported));
        if (std::find(isRecord_.begin(), isRecord_.end(), true) == isRecord_.end())
            engine::Log::Warning("MusicManager: the song list holds no songs");
        RequestCharts(musicList, isRecord_, [this, finished] {
            // Set before the callback, so code run from `finished` can already call
            // TakeImportedSong.
            catalogReady_ = true;
            finished();
        });
    });
}

// The player's own songs follow the shipped ones; without any, there is no list file.
void MusicManager::ReadImportedList(std::function<void(std::optional<MusicListParse>)> read) {
    auto* catalog = GameContext::Current().scene().Get<engine::AssetCatalog>();
    std::error_code error;
    const bool served = catalog && catalog->Serves(address::kImportedList);
    const std::filesystem::path file =
        served ? catalog->Resolve(address::kImportedList) : std::filesystem::path();
    // No file means an empty list, not nullopt. The difference matters on a re-read: an empty list
    // replaces the imported songs with none, while nullopt leaves the catalog as it was. Passing
    // `error` keeps exists from throwing on a file system failure.
    if (file.empty() || !std::filesystem::exists(file, error)) {
        read(MusicListParse{});
        return;
    }
    engine::Ref<engine::Lifetime> life(&lifetime_);
    AssetManager::Instance()->LoadAssetAsync<TextAsset>(
        address::kImportedList, [life, read](std::shared_ptr<TextAsset> text) {
            if (!life) return;
            // A failed load and text that is no array both end as nullopt, and `read` still runs,
            // so the start goes on with the shipped songs.
            auto parsed = text ? ParseImportedMusicList(text->text) : std::nullopt;
            if (!parsed)
                engine::Log::Error(std::string("MusicManager: the imported song list ") +
                                   address::kImportedList +
                                   " could not be read; only shipped songs");
            read(std::move(parsed));
        });
}

void MusicManager::AppendImported(MusicListParse imported) {
    for (size_t i = 0; i < imported.songs.size(); ++i) {
        musicList.push_back(std::move(imported.songs[i]));
        isRecord_.push_back(imported.isRecord[i]);
    }
}

void MusicManager::TakeImportedSong(int id) {
    AssetManager* assets = AssetManager::Instance();
    // Until the catalog is ready, chart requests may still hold pointers into musicList, so its
    // songs must not be swapped yet.
    if (!catalogReady_ || !assets) {
        engine::Log::Warning(
            "MusicManager: song " + std::to_string(id) +
            " was imported before the catalog was loaded; it is listed at the next start");
        return;
    }
    // The list and the song's chart, cover and clip are cached by address, and a
    // song imported again keeps its id and so its addresses.
    assets->Forget(address::kImportedList);
    assets->Forget(address::kImportedPrefix + std::to_string(id) + "/");
    if (held_.songId == id) held_ = {};  // its clip may be another file now
    // Each re-read carries its own number. If two imports overlap, the first holds 1 and the
    // second 2, and when the first answer comes in, 1 no longer matches the counter and that
    // answer is dropped.
    const uint64_t read = ++importedReads_;
    ReadImportedList([this, id, read](std::optional<MusicListParse> imported) {
        OnImportedReread(id, read, std::move(imported));
    });
}

void MusicManager::OnImportedReread(int id, uint64_t read, std::optional<MusicListParse> imported) {
    if (!imported || read != importedReads_) return;
    // Charted aside, so the screens never see a half-loaded list.
    auto fresh = std::make_shared<MusicListParse>(std::move(*imported));
    // Capturing `fresh` here keeps the new songs alive while RequestCharts holds raw pointers to
    // them.
    RequestCharts(fresh->songs, fresh->isRecord, [this, id, read, fresh] {
        // Checked a second time because another import may have begun while these charts were
        // loading.
        if (read != importedReads_) return;
        // Cuts off the old imported songs and then appends the new ones, so the shipped part keeps
        // its order and indexes. MusicData pointers handed out earlier by the list getters must
        // not be used across this step, since songs are destroyed and the vector may reallocate.
        musicList.resize(shippedCount_);
        isRecord_.resize(shippedCount_);
        AppendImported(std::move(*fresh));
        onSongImported.Invoke(id);
    });
}

// Works in two passes: the first applies progress to each song and collects the indexes of real
// records, the second asks for their charts. All requests share one countdown, and the answer that
// brings it to zero calls `finished`.
void MusicManager::RequestCharts(std::vector<MusicData>& songs, const std::vector<bool>& isRecord,
                                 std::function<void()> finished) {
    std::vector<size_t> requests;
    for (size_t i = 0; i < songs.size(); ++i) {
        ApplyProgress(songs[i]);
        if (isRecord[i])
            requests.push_back(i);
        else
            engine::Log::Warning(std::to_string(songs[i].id) +
                                 " is not have config: its song-list element is not a song");
    }
    // With no request there is no answer to bring the countdown to zero, so `finished` has to be
    // called here.
    if (requests.empty()) {
        finished();
        return;
    }
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        finished();
        return;
    }
    // Counted before the first request: a cached chart answers inside the call.
    auto pending = std::make_shared<size_t>(requests.size());
    engine::Ref<engine::Lifetime> life(&lifetime_);
    for (size_t index : requests) {
        // A raw pointer into `songs`, used when the answer arrives; this is why the vector must
        // keep its size and place until `finished` runs.
        MusicData* song = &songs[index];
        std::string where = address::Chart(song->area, song->noteConfigUrl);
        assets->LoadParsedAsync<LoadedChart>(
            where,
            [](std::string text, const std::string& address) {
                return std::make_shared<LoadedChart>(LoadChart(text, address));
            },
            [life, song, where, pending, finished](std::shared_ptr<LoadedChart> chart) {
                if (!life) return;
                // Taken before the count drops, so the last chart is in when ready is reported.
                OnChartLoaded(*song, where, chart.get());
                // A chart that failed counts down too, so one bad file can't hold back the
                // catalog. With three requests, `finished` runs on the third answer, whatever the
                // outcome of each.
                if (--*pending == 0) finished();
            });
    }
}

// Each failure is only logged and leaves noteConfig null. HasChart then stays false, which keeps
// the song out of the screen lists and out of GetMusicData, though it remains in musicList.
void MusicManager::OnChartLoaded(MusicData& song, const std::string& where,
                                 const LoadedChart* chart) {
    std::string id = std::to_string(song.id);
    if (!chart) {
        engine::Log::Warning(id + " is not have config: " + where + " could not be read");
        return;
    }
    if (!chart->config) {
        engine::Log::Warning(id + " is not have config: " + where + " " + chart->error);
        return;
    }
    // Shared, never changed: another song that names the same file plays the same chart.
    song.noteConfig = chart->config;
}

// Compares element addresses, not ids, so it recognises the same entry of musicList. The result
// tells the caller whether the song was new to the list.
bool MusicManager::AddSorted(std::vector<MusicData*>& list, MusicData* song) const {
    if (std::find(list.begin(), list.end(), song) != list.end()) return false;
    list.push_back(song);
    return true;
}

void MusicManager::WarnSortValue(int value, const std::string& why) {
    // Once per value: the home screen asks for the list on every refresh.
    if (!warnedSortValues_.insert(value).second) return;
    engine::Log::Warning("MusicManager: Global.songSort value " + std::to_string(value) + " " +
                         why + "; skipped");
}

// Runs four passes over the catalog and lets AddSorted turn away songs an earlier pass took. With
// four charted songs, songSort {3, 1}, the fourth hot and the second new, the order is 3, 1, 4, 2.
// The pointers lead into musicList and last only until its songs are replaced.
std::vector<MusicData*> MusicManager::GetSortMusicList() {
    std::vector<MusicData*> list;
    const int count = static_cast<int>(musicList.size());
    for (int value : Global::Instance().songSort) {
        // Values are 1-based positions in musicList, not ids. The range is checked before the
        // cast, where 0 or a negative value would turn into a huge index.
        if (value < 1 || value > count) {
            WarnSortValue(
                value, "is not a position of the song list (1 to " + std::to_string(count) + ")");
            continue;
        }
        MusicData* song = &musicList[static_cast<size_t>(value - 1)];
        if (!song->HasChart())
            WarnSortValue(value, "names a song without a chart");
        else if (!AddSorted(list, song))
            WarnSortValue(value, "is given more than once");
    }
    for (auto& song : musicList)
        if (song.HasChart() && song.isHot) AddSorted(list, &song);
    for (auto& song : musicList)
        if (song.HasChart() && song.isNew) AddSorted(list, &song);
    // Picks up every charted song the earlier passes left, in file order, so only songs without a
    // chart are missing from the result.
    for (auto& song : musicList)
        if (song.HasChart()) AddSorted(list, &song);
    return list;
}

std::vector<MusicData*> MusicManager::GetHotMusicList() {
    std::vector<MusicData*> list;
    for (auto& song : musicList)
        if (song.HasChart() && song.isHot) list.push_back(&song);
    return list;
}

std::vector<MusicData*> MusicManager::GetFavMusicList() {
    std::vector<MusicData*> list;
    for (auto& song : musicList)
        if (song.HasChart() && song.isFavorite) list.push_back(&song);
    return list;
}

MusicData* MusicManager::GetMusicData(int id) {
    for (auto& song : musicList)
        if (song.HasChart() && song.id == id) return &song;
    return nullptr;
}

MusicData* MusicManager::GetRandomLockMusicData() {
    std::vector<MusicData*> locked;
    for (auto& song : musicList)
        if (song.HasChart() && !song.isUnlock) locked.push_back(&song);
    // Has to come before the draw: with nothing locked, `last` would be -1.
    if (locked.empty()) return nullptr;
    int last = static_cast<int>(locked.size()) - 1;
    return locked[static_cast<size_t>(GameContext::Current().Service<engine::Random>().Range(0, last))];
}

MusicData* MusicManager::GetNextMusicData(int id) {
    std::vector<MusicData*> list = GetSortMusicList();
    if (list.empty()) return nullptr;
    // Stops one short of the end, so the last song and an id that is not listed both fall through
    // to the front. In the order 3, 1, 4 the song after 3 is 1 and the song after 4 is 3; a list
    // of one song returns that song.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i]->id == id) return list[i + 1];
    return list.front();
}

void MusicManager::UnlockMusic(int id) {
    // Also over a saved false: an unlock must survive the next start.
    unlockMusicDic[id] = true;
    // Walks the whole list instead of calling GetMusicData, which would pass over a song without a
    // chart.
    for (auto& song : musicList)
        if (song.id == id) song.isUnlock = true;
    DataManager::Instance().SetData(keys::kUnlockMusicDic, unlockMusicDic);
}

void MusicManager::SetStar(int id, int star) {
    starMusicDic[id] = star;
    for (auto& song : musicList)
        if (song.id == id) song.star = star;
    DataManager::Instance().SetData(keys::kStarMusicDic, starMusicDic);
}

void MusicManager::SetFavourite(int id, bool v) {
    if (MusicData* song = GetMusicData(id)) song->isFavorite = v;
    // Written even when no charted song has this id, so the mark is kept and applied whenever the
    // song is next read in.
    favouriteMusicDic[id] = v;
    DataManager::Instance().SetData(keys::kFavouriteMusicDic, favouriteMusicDic);
}

// Searches the scene anew on each call and logs a miss under the caller's name, so callers only
// need to handle null.
engine::AudioSource* MusicManager::FindPlayer(const char* operation) const {
    engine::GameObject* object = GameContext::Current().scene().Find(kMusicPlayerName);
    engine::AudioSource* player = object ? object->GetComponent<engine::AudioSource>() : nullptr;
    if (!player)
        engine::Log::Warning(std::string(operation) +
                             ": the scene has no music player (an "
                             "AudioSource on the object \"" +
                             kMusicPlayerName + "\")");
    return player;
}

// Answers through `done` with the clip or null, unless the manager is gone by then. The answer can
// come before this method returns, as it does for a web clip that is already held or when there is
// no asset service.
void MusicManager::LoadClip(const MusicData& song, ClipDone done) {
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        engine::Log::Error("MusicManager: no asset service in the scene to load song " +
                           std::to_string(song.id));
        done(nullptr);
        return;
    }
    engine::Ref<engine::Lifetime> life(&lifetime_);
    if (!song.IsWebAudio()) {
        assets->LoadAssetAsync<engine::AudioClip>(
            address::MusicAudio(song.area, song.musicUrl),
            [life, done](std::shared_ptr<engine::AudioClip> clip) {
                if (life) done(std::move(clip));
            });
        return;
    }
    // Web songs: downloaded once, then kept like the catalog keeps its clips.
    const std::string url = song.musicUrl;
    // Keyed by address, so songs that share one also share the download. Only successful downloads
    // are stored, so a failed one is tried again at the next request.
    if (auto it = webClips_.find(url); it != webClips_.end()) {
        done(it->second);
        return;
    }
    assets->DownloadWebMusic(
        url, [this, life, url, done, id = song.id](std::shared_ptr<engine::AudioClip> clip) {
            if (!life) return;
            if (clip)
                webClips_[url] = clip;
            else
                engine::Log::Warning("MusicManager: the web audio of song " + std::to_string(id) +
                                     " could not be downloaded or decoded: " + url);
            done(std::move(clip));
        });
}

// The common path of preload and play: number the request, reuse the player if it already holds
// the song, otherwise load the clip, put it in the player and let `use` decide the result.
// Failures on the way are reported as false, and `use` runs only once the clip is in place.
void MusicManager::LoadIntoPlayer(int id, const char* operation,
                                  std::function<bool(engine::AudioSource&)> use,
                                  std::function<void(bool)> complete) {
    auto report = [complete = std::move(complete)](bool ok) {
        if (complete) complete(ok);
    };
    // The player follows the latest request: a clip that arrives after a later
    // request was made must not replace that request's song.
    const uint64_t request = ++playerRequests_;
    MusicData* song = GetMusicData(id);
    // The counter has already gone up, so even a request for an unknown or chartless id overtakes
    // the loads before it.
    if (!song) {
        engine::Log::Warning("Music data is not find: " + std::to_string(id));
        report(false);
        return;
    }
    // Nothing is loaded on this path, so `use` and `complete` run before the call returns.
    if (engine::AudioSource* player = PlayerHolding(*song)) {
        report(use(*player));
        return;
    }
    LoadClip(*song, [this, id, request, operation, use,
                     report](std::shared_ptr<engine::AudioClip> clip) {
        // If song 5 is requested as number 1 and song 7 as number 2, the clip of song 5 arrives to
        // find the counter at 2 and is not put into the player, whichever download ends first.
        if (request != playerRequests_) {
            engine::Log::Info(std::string(operation) + ": song " + std::to_string(id) +
                              " was overtaken by a later request; the player is left alone");
            report(false);
            return;
        }
        if (!clip) {
            engine::Log::Warning("Music clip is not loaded: " + std::to_string(id));
            report(false);
            return;
        }
        // Looked up only now, since the scene's player may have come or gone while the clip was
        // loading.
        engine::AudioSource* player = FindPlayer(operation);
        if (!player) {
            report(false);
            return;
        }
        player->SetClip(std::move(clip));
        // Must follow SetClip, because it reads the clip back from the player. It comes before
        // `use`, so a clip that fails to start is still remembered and the next attempt needs no
        // load.
        RememberHeld(id, *player);
        report(use(*player));
    });
}

// The player, song id, audio address and clip must all still agree. Comparing the clip itself
// catches a player that was given other audio since, and the address catches a song record that
// changed under the same id.
engine::AudioSource* MusicManager::PlayerHolding(const MusicData& song) const {
    engine::AudioSource* player = held_.player.get();
    if (!player || held_.songId != song.id || held_.musicUrl != song.musicUrl) return nullptr;
    const std::shared_ptr<engine::AudioClip> clip = held_.clip.lock();
    return clip && player->clip() == clip ? player : nullptr;
}

void MusicManager::RememberHeld(int id, engine::AudioSource& player) {
    const MusicData* song = GetMusicData(id);
    held_.songId = id;
    held_.musicUrl = song ? song->musicUrl : std::string();
    // Held weakly, so this note alone doesn't keep the audio in memory; once the clip is gone,
    // PlayerHolding returns null and the song is loaded again.
    held_.clip = player.clip();
    held_.player = &player;
}

void MusicManager::PreloadMusic(int id, std::function<void(bool)> complete) {
    LoadIntoPlayer(
        id, "PreloadMusic", [](engine::AudioSource&) { return true; }, std::move(complete));
}

void MusicManager::PlayMusic(int id, std::function<void(bool)> complete, bool loop) {
    auto play = [this, id, loop](engine::AudioSource& player) {
        // Set on each play, since a reused player may still have the loop setting of an earlier
        // request.
        player.SetLoop(loop);
        player.Play();
        // Success is judged by the player's state after Play. nowPlayingId changes only past this
        // check, so a failed start leaves the previous id in place.
        if (!player.isPlaying()) {
            // The source has said why (inactive or disabled).
            engine::Log::Warning("Music is not playing: " + std::to_string(id));
            return false;
        }
        nowPlayingId = id;
        engine::Log::Info("Play music: " + std::to_string(id));
        return true;
    };
    LoadIntoPlayer(id, "PlayMusic", std::move(play), std::move(complete));
}

void MusicManager::CancelPendingMusic() {
    // Raising the counter without starting a load makes every number in flight stale: a play
    // waiting as request 4 finds 5 when its clip arrives and reports false.
    ++playerRequests_;
}

void MusicManager::StopMusic() {
    engine::Log::Info("Stop music");
    // Acts on the player only. A play whose clip is still loading will start when it arrives,
    // unless CancelPendingMusic is called as well.
    if (engine::AudioSource* player = FindPlayer("StopMusic")) player->Stop();
}

void MusicManager::PauseMusic() {
    engine::Log::Info("Pause music");
    if (engine::AudioSource* player = FindPlayer("PauseMusic")) player->Pause();
}

void MusicManager::ResumeMusic() {
    engine::Log::Info("Resume music");
    if (engine::AudioSource* player = FindPlayer("ResumeMusic")) player->UnPause();
}

float MusicManager::GetMusicLength() {
    engine::AudioSource* player = FindPlayer("GetMusicLength");
    return player && player->clip() ? player->clip()->length() : 0.0f;
}

std::optional<double> MusicManager::PlayingMusicTime() const {
    // Searches the scene only when the kept handle is null, and does so without FindPlayer, which
    // would log a warning on every frame without a player.
    engine::AudioSource* player = framePlayer_.get();
    if (!player) {
        engine::GameObject* object = GameContext::Current().scene().Find(kMusicPlayerName);
        player = object ? object->GetComponent<engine::AudioSource>() : nullptr;
        framePlayer_ = player;
    }
    // A paused song gives nullopt as well, so a caller can't tell a pause from silence here.
    if (!player || !player->isPlaying()) return std::nullopt;
    return player->time();
}

void MusicManager::SeekMusic(double seconds) {
    engine::AudioSource* player = FindPlayer("SeekMusic");
    if (!player || !player->clip()) return;
    // Keeps the target inside the clip: in a clip of 180 seconds, 200 becomes 180 and -3 becomes
    // 0.
    player->SetTime(std::clamp(seconds, 0.0, static_cast<double>(player->clip()->length())));
}

MusicState MusicManager::GetNowState() {
    engine::AudioSource* player = FindPlayer("GetNowState");
    // Pause stands for everything that is not playing, including a stopped player and a scene
    // without one.
    return player && player->isPlaying() ? MusicState::Playing : MusicState::Pause;
}

}  // namespace tempolane
