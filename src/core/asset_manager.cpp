#include "core/asset_manager.h"

#include "core/game_context.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/scene/scene.h"

namespace tempolane {

namespace address {
std::string Chart(const std::string& area, const std::string& noteConfigUrl) {
    return "Assets/Music/" + area + "/Config/" + noteConfigUrl + ".json";
}
std::string MusicAudio(const std::string& area, const std::string& musicUrl) {
    return "Assets/Music/" + area + "/Audio/" + musicUrl + ".mp3";
}
std::string Cover(const std::string& area, const std::string& coverUrl) {
    return "Assets/Music/" + area + "/Cover/" + coverUrl + ".jpg";
}
std::string Language(const std::string& language) {
    return "Assets/Config/Language/" + language + ".json";
}
std::string CarIcon(const std::string& carIcon) {
    return "Assets/Sprite/Cars/" + carIcon + ".png";
}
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

void AssetManager::Awake() {
    GameContext::Current().Register(this);
}

void AssetManager::LoadPrefabAsync(const std::string& resKey, engine::GameObject* parent,
                                   std::function<void(engine::GameObject*)> callback) {
    engine::Ref<engine::GameObject> parentRef(parent);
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
            engine::GameObject* object = t->Instantiate(manager->engine(), parentRef.get());
            if (!object) return;
            manager->instances_.insert(object->id());
            if (callback) callback(object);
        });
}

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
    engine::Ref<engine::GameObject> ref(object);
    if (delayTime != 0.0f) {
        engine().tasks().After(this, delayTime, [this, ref] { Release(ref); });
        return;
    }
    Release(ref);
}

void AssetManager::Release(engine::Ref<engine::GameObject> ref) {
    engine::GameObject* object = ref.get();
    if (!object) return;
    if (instances_.erase(object->id()) == 0)
        engine::Log::Warning("AssetManager has no record of this object:" + object->name());
    engine::Destroy(object);
}

void AssetManager::DownloadWebMusic(
    const std::string& url, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) {
    engine::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 60;
    request.progress = [](float progress) {
        engine::Log::Info("DownloadWebMusic " + std::to_string(progress));
    };
    engine().http().Send(std::move(request), [url, callback](engine::HttpResponse response) {
        std::shared_ptr<engine::AudioClip> clip;
        if (response.outcome == engine::HttpOutcome::Success) {
            std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
            // Decoded here on the main thread: web songs are rare, and one decode is short.
            clip = engine::DecodeMp3Memory(bytes, url);
        } else {
            engine::Log::Warning("DownloadWebMusic failed: " + url + " " + response.error);
        }
        if (callback) callback(clip);
    });
}

}  // namespace tempolane
