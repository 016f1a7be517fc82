#pragma once
// A game context for the song catalog tests: fresh data and asset folders,
// the asset service, the task host and the scene's music player, a fixed
// frame step, and helpers that write a small song list with its charts and
// encode real MP3 audio with libmp3lame.

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "engine/audio/audio_source.h"
#include "engine/json/json.h"
#include "core/global.h"
#include "meta/music/music_manager.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace songtest {

// Encodes mono 16-bit PCM as a constant-rate MP3 with the LAME tag that
// carries the encoder delay and padding, so the decoded length is exact.
inline std::string EncodeMp3(const std::vector<int16_t>& pcm, int sampleRate) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    lame_global_flags* gf = lame.get();
    if (!gf) throw std::runtime_error("lame_init failed");
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, sampleRate);
    lame_set_out_samplerate(gf, sampleRate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 16384);
    // lame takes non-const buffers but does not write them.
    auto* samples = const_cast<short*>(pcm.data());
    int size = lame_encode_buffer(gf, samples, samples, static_cast<int>(pcm.size()), out.data(),
                                  static_cast<int>(out.size()));
    if (size < 0) throw std::runtime_error("lame_encode_buffer failed");
    int flushed = lame_encode_flush(gf, out.data() + size, static_cast<int>(out.size()) - size);
    if (flushed < 0) throw std::runtime_error("lame_encode_flush failed");
    out.resize(static_cast<size_t>(size + flushed));
    // The first frame was a placeholder for the final tag.
    std::vector<unsigned char> tag(8192);
    size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) throw std::runtime_error("no LAME tag");
    std::copy_n(tag.begin(), tagSize, out.begin());
    return std::string(out.begin(), out.end());
}

// A quiet 440 Hz tone of `seconds`.
inline std::string ToneMp3(float seconds, int sampleRate = 44100) {
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(3000 * std::sin(6.2831853 * 440.0 * i / sampleRate));
    return EncodeMp3(pcm, sampleRate);
}

// One entry of a chart: time in milliseconds and key text.
using Entry = std::pair<float, std::string>;
using Groups = std::vector<std::vector<Entry>>;

inline std::string ChartJson(const Groups& groups) {
    engine::Json list = engine::Json::array();
    for (const auto& group : groups) {
        engine::Json entries = engine::Json::array();
        for (const auto& [time, key] : group)
            entries.push_back({{"time", time}, {"pressKey", key}});
        list.push_back(entries);
    }
    return engine::Json{{"infoList", list}}.dump();
}

// One song of a test list; ids are given 1..N in list order.
struct SongSpec {
    bool isHot = false;
    bool isNew = false;
    // The chart file's text; none leaves the file out.
    std::optional<std::string> chart = ChartJson({{{1000.0f, "Key"}}});
    std::string musicUrl;  // defaults to "song<id>"

    SongSpec& Hot() { return isHot = true, *this; }
    SongSpec& New() { return isNew = true, *this; }
    SongSpec& Chart(std::optional<std::string> text) { return chart = std::move(text), *this; }
    SongSpec& NoChart() { return Chart(std::nullopt); }
    SongSpec& Url(std::string url) { return musicUrl = std::move(url), *this; }
};

class SongTest : public testsupport::GameTest {
  public:
    static constexpr const char* kArea = "Test";

    SongTest() { Restart(); }

    void Configure(engine::EngineConfig& config) override {
        config.assetWorkers = 0;
        config.seed = 7;
    }
    void Started() override {
        auto* player = engine().scene().CreateObject(tempolane::MusicManager::kMusicPlayerName);
        player->AddComponent<engine::AudioSource>()->SetPlayOnAwake(false);
    }
    void SaveAndRestart() {
        store().SaveData();
        Restart();
    }

    tempolane::MusicManager& music() { return tempolane::MusicManager::Instance(); }
    tempolane::Global& global() { return tempolane::Global::Instance(); }
    engine::AudioSource* player() {
        auto* object = engine().scene().Find(tempolane::MusicManager::kMusicPlayerName);
        return object ? object->GetComponent<engine::AudioSource>() : nullptr;
    }

    // Writes the song list and each song's chart under the area "Test".
    void WriteSongs(const std::vector<SongSpec>& songs) {
        engine::Json list = engine::Json::array();
        for (size_t i = 0; i < songs.size(); ++i) {
            int id = static_cast<int>(i) + 1;
            std::string n = std::to_string(id);
            const SongSpec& song = songs[i];
            list.push_back({{"id", id},
                            {"name", "Song " + n},
                            {"singer", "Singer " + n},
                            {"coverUrl", "cover" + n},
                            {"musicUrl", song.musicUrl.empty() ? "song" + n : song.musicUrl},
                            {"noteConfigUrl", "chart" + n},
                            {"difficulty", "easy"},
                            {"unlockType", 0},
                            {"unlockValue", 100},
                            {"isHot", song.isHot},
                            {"isNew", song.isNew},
                            {"area", kArea}});
            if (song.chart) WriteAsset("Music/Test/Config/chart" + n + ".json", *song.chart);
        }
        WriteList(list.dump());
    }
    void WriteList(const std::string& text) { WriteAsset("Config/MusicList.json", text); }
    void WriteAsset(const std::string& relative, const std::string& bytes) {
        assets_.Write(relative, bytes);
    }

    // Loads the catalog; returns how often it reported ready.
    int LoadSongs() {
        int ready = 0;
        music().Init([&ready] { ++ready; });
        Settle();
        return ready;
    }
    // The ids of a list of songs.
    static std::vector<int> Ids(const std::vector<tempolane::MusicData*>& songs) {
        std::vector<int> ids;
        for (const auto* song : songs) ids.push_back(song->id);
        return ids;
    }
};

}  // namespace songtest
