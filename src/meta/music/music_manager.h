#pragma once
// The song catalog: the song list merged with the player's unlocks, stars and
// favourites, each song's parsed chart, the lists the screens show, and the
// scene's single music player for previews and levels. The player is the
// AudioSource on the scene object named kMusicPlayerName, looked up on every
// call and never kept.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "meta/music/music_data.h"
#include "meta/music/music_state.h"

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

namespace tempolane {

struct TextAsset;

class MusicManager {
  public:
    static constexpr const char* kMusicPlayerName = "MusicPlayer";

    static MusicManager& Instance();

    MusicManager();
    ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    std::vector<MusicData> musicList;  // file order, charts or not
    std::map<int, bool> unlockMusicDic;
    std::map<int, int> starMusicDic;
    std::map<int, bool> favouriteMusicDic;
    int nowPlayingId = -1;  // -1 until PlayMusic has played a song
    // After the player's own songs were read again: the id of the song that came in.
    engine::Signal<int> onSongImported;

    // Loads the song list and every chart; `finished` is called once, after the
    // last chart is in, also when the list is empty, missing or unreadable.
    void Init(std::function<void()> finished);

    // After song `id` was imported (main thread): reads the player's song list
    // again, drops the cached files of that song (a replaced song keeps its id),
    // loads the new charts and only then swaps the player's songs in, in one
    // step, and fires onSongImported. An unreadable list changes nothing.
    void TakeImportedSong(int id);

    const std::vector<MusicData>& GetMusicList() const { return musicList; }
    // Songs from Global.songSort, then hot, then new, then the rest; charts only, no repeats.
    std::vector<MusicData*> GetSortMusicList();
    std::vector<MusicData*> GetHotMusicList();
    std::vector<MusicData*> GetFavMusicList();
    // The first song with a chart and this id, or null.
    MusicData* GetMusicData(int id);
    // A uniformly drawn song with a chart that is still locked; null when none is.
    MusicData* GetRandomLockMusicData();
    // The song after `id` in the promoted order; the first when `id` is last or
    // not listed; null only when no song has a chart.
    MusicData* GetNextMusicData(int id);

    // These change the store in memory; the next save writes them to the device.
    void UnlockMusic(int id);
    void SetStar(int id, int star);
    void SetFavourite(int id, bool v);

    // Preloads and plays share the player: when requests overlap, the latest
    // one wins and every earlier one that has not yet arrived reports false.
    // Puts the song's audio into the music player without playing it.
    void PreloadMusic(int id, std::function<void(bool)> complete);
    // Loads and plays the song's audio; true once it plays.
    void PlayMusic(int id, std::function<void(bool)> complete, bool loop);
    // Every preload or play still on its way reports false and leaves the
    // player alone; what already plays keeps playing.
    void CancelPendingMusic();
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    // Seconds of the clip in the music player; 0 without one.
    float GetMusicLength();
    // Where the listener is in the song the music player is playing, in
    // seconds; nothing when it plays nothing (or there is no player), unlogged
    // as it is asked every frame.
    std::optional<double> PlayingMusicTime() const;
    // Moves the music player's song (playing or paused) to `seconds`.
    void SeekMusic(double seconds);
    int GetNowIndex() const { return nowPlayingId; }
    MusicState GetNowState();

  private:
    using ClipDone = std::function<void(std::shared_ptr<engine::AudioClip>)>;

    void ReadProgress();
    void OnMusicListLoaded(const TextAsset* text, const std::function<void()>& finished);
    // Reads the player's own list (nothing when there is none) and hands it to `read`.
    void ReadImportedList(std::function<void(std::optional<MusicListParse>)> read);
    void AppendImported(MusicListParse imported);
    void OnImportedReread(int id, uint64_t read, std::optional<MusicListParse> imported);
    // Applies progress to the songs and asks for each record's chart; `finished`
    // runs once the last has arrived. `songs` must not grow or go meanwhile.
    void RequestCharts(std::vector<MusicData>& songs, const std::vector<bool>& isRecord,
                       std::function<void()> finished);
    static void OnChartLoaded(MusicData& song, const std::string& where, const LoadedChart* chart);
    void ApplyProgress(MusicData& song) const;
    // The song's clip from the catalog, or for a web address from a download; null on failure.
    void LoadClip(const MusicData& song, ClipDone done);
    engine::AudioSource* FindPlayer(const char* operation) const;
    // The player when it still holds the clip an earlier load put there for
    // this song, else null: a song preloaded for a level then starts without
    // a second load (and without allocating in the level's frame).
    engine::AudioSource* PlayerHolding(const MusicData& song) const;
    void RememberHeld(int id, engine::AudioSource& player);
    // Loads the song's clip into the player, then lets `use` act on it; its
    // answer (or false on any failure on the way) goes to `complete`.
    void LoadIntoPlayer(int id, const char* operation,
                        std::function<bool(engine::AudioSource&)> use,
                        std::function<void(bool)> complete);
    bool AddSorted(std::vector<MusicData*>& list, MusicData* song) const;
    void WarnSortValue(int value, const std::string& why);

    std::vector<bool> isRecord_;  // by musicList index: a song record, not a placeholder
    bool initStarted_ = false;
    bool catalogReady_ = false;
    size_t shippedCount_ = 0;      // musicList[0, shippedCount_) is the shipped list
    uint64_t importedReads_ = 0;   // the latest re-read of the player's list wins
    uint64_t playerRequests_ = 0;  // preloads and plays so far; the latest owns the player
    std::set<int> warnedSortValues_;
    std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> webClips_;
    // The player PlayingMusicTime last found: a scene search every frame costs
    // more than the rest of the level's clock; the handle reads null once it is gone.
    mutable engine::Ref<engine::AudioSource> framePlayer_;
    struct HeldClip {
        int songId = 0;
        std::string musicUrl;
        std::weak_ptr<engine::AudioClip> clip;
        engine::Ref<engine::AudioSource> player;
    } held_;
    // Async completions check it, so none reaches a manager that is gone.
    engine::Lifetime lifetime_;
};

}  // namespace tempolane
