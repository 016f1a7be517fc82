/*
 * Builds the addresses game assets are loaded by, then runs the loads that end in an object, a
 * playing clip or a whole new scene. Prefab, audio and scene requests go through LoadAssetAsync
 * and its cache, so their callbacks may run before the request returns; a web download bypasses
 * that cache. Targets are held as references that are asked again on arrival, because they may be
 * destroyed while a load is under way. Awake has to register the service before Instance can find
 * it.
 */
#include "core/asset_manager.h"

#include "core/game_context.h"
#include "engine/audio/audio_source.h"
#include "engine/net/http_client.h"
#include "engine/tasks/tasks.h"
#include "engine/time/time.h"
#include "engine/scene/scene.h"

namespace tempolane {

namespace address {
namespace {
// An imported song keeps its files in its own folder: the url names "<id>/<file>".
std::string SongFile(const std::string& area, const char* kind, const std::string& url,
                     const char* extension) {
    // `kind` plays no part for an imported song: the url "7/tune" with ".mp3" gives
    // "Songs/7/tune.mp3". Elsewhere the area "Rock" with kind "Audio" and url "tune" gives
    // "Assets/Music/Rock/Audio/tune.mp3".
    if (area == kImportedArea) return kImportedPrefix + url + extension;
    return "Assets/Music/" + area + "/" + kind + "/" + url + extension;
}
}  // namespace

std::string Chart(const std::string& area, const std::string& noteConfigUrl) {
    return SongFile(area, "Config", noteConfigUrl, ".json");
}
std::string MusicAudio(const std::string& area, const std::string& musicUrl) {
    return SongFile(area, "Audio", musicUrl, ".mp3");
}
std::string Cover(const std::string& area, const std::string& coverUrl) {
    return SongFile(area, "Cover", coverUrl, ".jpg");
}
std::string Language(const std::string& language) {
    return "Assets/Config/Language/" + language + ".json";
}
std::string CarIcon(const std::string& carIcon) {
    return "Assets/Sprite/Cars/" + carIcon + ".png";
}
// The extension is already part of the result. LoadPrefabAsync appends ".prefab" itself, so this
// address fits LoadAssetAsync, which takes the full one.
std::string CarPrefab(int carId) {
    return "Assets/Prefabs/Cars/car" + std::to_string(carId) + ".prefab";
}
std::string ViewPrefab(const std::string& viewClass) {
    return "Assets/UI/" + viewClass + ".prefab";
}
}  // namespace address

AssetManager* AssetManager::Instance() {
    return GameContext::Current().Registered<AssetManager>();
}

// The match is on plain text: "Songs/7" also drops "Songs/70/tune.mp3", while "Songs/7/" keeps to
// one folder. Assets already handed out live on through their shared pointers.
void AssetManager::Forget(std::string_view prefix) {
    std::erase_if(cache_, [prefix](const auto& entry) { return entry.first.starts_with(prefix); });
}

void AssetManager::Awake() {
    GameContext::Current().Register(this);
}

// The callback runs only when an instance was made; a failed load, a lost parent or a lost service
// ends the request without it.
void AssetManager::LoadPrefabAsync(const std::string& resKey, engine::GameObject* parent,
                                   std::function<void(engine::GameObject*)> callback) {
    engine::Ref<engine::GameObject> parentRef(parent);
    // A null reference on arrival could mean that no parent was asked for or that the parent has
    // died. This flag tells the two apart: the first still instantiates, the second gives up.
    bool hadParent = parent != nullptr;
    engine::Ref<AssetManager> self(this);
    LoadAssetAsync<engine::Template>(
        resKey + ".prefab",
        [self, parentRef, hadParent, resKey, callback](std::shared_ptr<engine::Template> t) {
            AssetManager* manager = self.get();
            if (!manager || !t) return;  // the catalog has logged the failure
            if (hadParent && !parentRef) {
                engine::Log::Warning("AssetManager: the parent of " + resKey +
                                     " was destroyed before it loaded");
                return;
            }
            engine::GameObject* object = t->Instantiate(manager->scene(), parentRef.get());
            if (!object) return;
            // Recorded before the callback, so that the callback may pass the object straight to
            // ReleaseInstance without the missing-record warning.
            manager->instances_.insert(object->id());
            if (callback) callback(object);
        });
}

// A failed load arrives as a null clip, which is still set on the player, and the callback still
// runs; only a destroyed player stops it.
void AssetManager::LoadAudioAsync(const std::string& resKey, engine::AudioSource* audioSource,
                                  std::function<void(engine::AudioSource*)> callback) {
    engine::Ref<engine::AudioSource> source(audioSource);
    LoadAssetAsync<engine::AudioClip>(resKey + ".mp3",
                                      [source, callback](std::shared_ptr<engine::AudioClip> clip) {
                                          engine::AudioSource* player = source.get();
                                          if (!player) return;
                                          player->SetClip(clip);
                                          if (callback) callback(player);
                                      });
}

void AssetManager::ReleaseInstance(engine::GameObject* object, float delayTime) {
    if (!object) return;
    // The delayed path keeps a reference instead of the raw pointer, since something else may
    // destroy the object before the time is up; Release then finds null and does nothing.
    engine::Ref<engine::GameObject> ref(object);
    if (delayTime != 0.0f) {
        tasks().After(this, delayTime, [this, ref] { Release(ref); });
        return;
    }
    Release(ref);
}

void AssetManager::Release(engine::Ref<engine::GameObject> ref) {
    engine::GameObject* object = ref.get();
    if (!object) return;
    // An object without a record only earns a warning; it is destroyed all the same.
    if (instances_.erase(object->id()) == 0)
        engine::Log::Warning("AssetManager has no record of this object:" + object->name());
    engine::Destroy(object);
}

// The result is not put in the cache, so asking for the same url again downloads it again. On a
// failed request the callback still runs, with null.
void AssetManager::DownloadWebMusic(
    const std::string& url, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) {
    engine::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 60;
    request.progress = [](float progress) {
        engine::Log::Info("DownloadWebMusic " + std::to_string(progress));
    };
    scene().Get<engine::HttpClient>()->Send(std::move(request), [url, callback](engine::HttpResponse response) {
        std::shared_ptr<engine::AudioClip> clip;
        if (response.outcome == engine::HttpOutcome::Success) {
            std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
            // Scanned here on the main thread (no decoding): a song streams as it plays.
            clip = engine::LoadMp3Memory(std::move(bytes), url);
        } else {
            engine::Log::Warning("DownloadWebMusic failed: " + url + " " + response.error);
        }
        if (callback) callback(clip);
    });
}

}  // namespace tempolane

namespace tempolane {

// Lists each label's folder, keeps the files whose ending fits the wanted type, then combines the
// lists by `mode`. The result keeps the order of the labels and of the catalog's lists.
std::vector<std::string> AssetManager::LabelAddresses(
    MergeMode mode, const std::vector<std::string>& labels,
    const std::vector<std::string>& endings) const {
    auto holdsKind = [&](const std::string& address) {
        for (const auto& ending : endings)
            if (address.ends_with(ending)) return true;
        return false;
    };
    auto fileName = [](const std::string& address) {
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole address counts
        // as the file name.
        return address.substr(address.rfind('/') + 1);
    };
    std::vector<std::vector<std::string>> perLabel;
    for (const std::string& label : labels) {
        std::vector<std::string> found;
        for (std::string& address : catalog().List(label))
            if (holdsKind(address)) found.push_back(std::move(address));
        // A label with no fitting file still adds its empty list. Intersection depends on that:
        // one empty list leaves nothing in common.
        perLabel.push_back(std::move(found));
    }
    // The cases below call front(), which needs at least one label.
    if (perLabel.empty()) return {};
    std::vector<std::string> out;
    switch (mode) {
        case MergeMode::None:
        case MergeMode::UseFirst:
            return perLabel.front();
        case MergeMode::Union:
            // Full addresses are compared here, so files of the same name in two folders both
            // stay; only a repeated address is dropped.
            for (const auto& list : perLabel)
                for (const auto& a : list)
                    if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
            return out;
        case MergeMode::Intersection:
            // Names are compared without folders, and the first label's address is the one kept:
            // "A/x.png" and "A/y.png" against "B/y.png" give "A/y.png". With a single label its
            // whole list passes.
            for (const auto& a : perLabel.front()) {
                bool everywhere =
                    std::all_of(perLabel.begin() + 1, perLabel.end(), [&](const auto& list) {
                        return std::any_of(list.begin(), list.end(), [&](const std::string& b) {
                            return fileName(b) == fileName(a);
                        });
                    });
                if (everywhere) out.push_back(a);
            }
            return out;
    }
    return out;
}

void AssetManager::LoadSceneAsync(const std::string& sceneName, std::function<void(float)> loadCB,
                                  std::function<void()> doneCB, bool activateOnLoad) {
    // Shared by the load's callback, the progress task and the swap, which all outlive this call.
    // Holding the template here also keeps it alive if the service and its cache go with the old
    // scene.
    struct Load {
        std::shared_ptr<engine::Template> scene;
        bool done = false;
        float shown = 0.0f;
        engine::TaskId task = 0;
    };
    auto load = std::make_shared<Load>();
    engine::Scene* owner = &scene();
    engine::TaskScheduler* tasks = &this->tasks();
    const engine::Time* time = owner->Get<engine::Time>();
    // The content swap and the callbacks belong to the engine, not to this
    // service: the scene being replaced may hold the service itself.
    auto activate = [owner, load, sceneName, doneCB] {
        owner->DestroyUnkept();
        if (load->scene) {
            load->scene->Instantiate(*owner);
        } else {
            engine::Log::Error("AssetManager: scene " + sceneName + " could not be loaded");
        }
        if (doneCB) doneCB();
    };
    LoadAssetAsync<engine::Template>(
        "Assets/Scene/" + sceneName + ".scene",
        [load, activate, activateOnLoad](std::shared_ptr<engine::Template> t) {
            load->scene = std::move(t);
            load->done = true;
            if (activateOnLoad) activate();
        });
    // With a cached template the swap has already happened by now and may have destroyed the
    // service, so no member may be used from the load onwards. On this path `loadCB` is not
    // called.
    if (activateOnLoad) return;
    load->task = tasks->Every(
        nullptr, 1e-4f,
        [tasks, time, load, activate, loadCB] {
            float percent = load->done ? 1.0f : 0.0f;
            // Progress stays at 0 until the load is done, then grows by the frame time: steps of
            // 0.25 s show 0.25, 0.5, 0.75 and 1. The minimum returns `percent` itself at the end,
            // which is why the exact comparison with 1.0f below holds.
            load->shown = std::min(percent, load->shown + time->deltaTime());
            if (loadCB) loadCB(load->shown);
            if (load->done && load->shown == 1.0f) {
                // Stopped before the swap, so that the task cannot run again and replace the scene
                // a second time.
                tasks->Stop(load->task);
                activate();
            }
        },
        0.0f);
}

}  // namespace tempolane
