#pragma once
// The single gateway to the asset catalog. Every asset is loaded by address,
// cached for the rest of the process (a failed load caches its empty result
// too) and handed to a callback on the main thread; a cached asset calls back
// before the request returns.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/asset_catalog.h"
#include "engine/audio/audio_clip.h"
#include "engine/log/log.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/tasks/tasks.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
}  // namespace engine

namespace tempolane {

// How the assets of several labels combine in LoadAssetByLable.
enum class MergeMode { None = 0, UseFirst = 1, Union = 2, Intersection = 3 };

// A loaded text file.
struct TextAsset {
    std::string text;
};

// The addresses used across the game, built in one place.
namespace address {
inline constexpr const char* kMusicList = "Assets/Config/MusicList.json";
inline constexpr const char* kCarList = "Assets/Config/CarList.json";
inline constexpr const char* kShopList = "Assets/Config/ShopList.json";
// The player's imported songs: their own list, and a folder per song under the
// data folder's "Songs", which the catalog mounts at this prefix.
inline constexpr const char* kImportedArea = "Yours";
inline constexpr const char* kImportedPrefix = "Songs/";
inline constexpr const char* kImportedList = "Songs/songs.json";
std::string Chart(const std::string& area, const std::string& noteConfigUrl);
std::string MusicAudio(const std::string& area, const std::string& musicUrl);
std::string Cover(const std::string& area, const std::string& coverUrl);
std::string Language(const std::string& language);
std::string CarIcon(const std::string& carIcon);
std::string CarPrefab(int carId);
std::string ViewPrefab(const std::string& viewClass);
}  // namespace address

class AssetManager : public engine::ComponentOf<AssetManager> {
  public:
    static AssetManager* Instance();

    // T is TextAsset, engine::Texture, engine::Sprite, engine::AudioClip or engine::Template.
    template <class T>
    void LoadAssetAsync(const std::string& resKey,
                        std::function<void(std::shared_ptr<T>)> callback);

    // An asset that `parse` makes from the text file at `resKey` on the
    // catalog's worker (a chart, say), cached and handed over like the rest.
    template <class T>
    void LoadParsedAsync(const std::string& resKey, engine::AssetCatalog::TextParser<T> parse,
                         std::function<void(std::shared_ptr<T>)> callback);

    // Sprite (resKey + ".png") into a sprite holder: a renderer, or any UI image
    // with SetSprite, SetColor and SetEnabled.
    template <class Holder>
    void LoadSpriteAsync(const std::string& resKey, Holder* target,
                         std::function<void(Holder*)> callback);
    // Template (resKey + ".prefab") instantiated under `parent`.
    void LoadPrefabAsync(const std::string& resKey, engine::GameObject* parent,
                         std::function<void(engine::GameObject*)> callback);
    // Audio (resKey + ".mp3") set as the player's clip.
    void LoadAudioAsync(const std::string& resKey, engine::AudioSource* audioSource,
                        std::function<void(engine::AudioSource*)> callback);

    // Destroys an instance made by LoadPrefabAsync, now or after `delayTime` seconds.
    void ReleaseInstance(engine::GameObject* object, float delayTime);
    // Downloads and decodes an MP3 from the web; null when it failed.
    void DownloadWebMusic(const std::string& url,
                          std::function<void(std::shared_ptr<engine::AudioClip>)> callback);

    // Replaces the scene's content with the template "Assets/Scene/<name>.scene"
    // (objects kept across loads stay). Without `activateOnLoad` the progress
    // climbs at most 1.0 a second through `loadCB` and the new content comes
    // in once it shows exactly 1.
    void LoadSceneAsync(const std::string& sceneName, std::function<void(float)> loadCB,
                        std::function<void()> doneCB, bool activateOnLoad);
    // A label names a folder of the catalog ("Assets/Sprite/Cars"); every file
    // of the labels' folders that holds a T is loaded, combined by `mode`
    // (Intersection keeps the file names found under every label).
    // `loadCallback` gets each asset, `callback` runs once all have arrived.
    template <class T>
    void LoadAssetByLable(MergeMode mode, std::function<void(std::shared_ptr<T>)> loadCallback,
                          std::function<void()> callback, const std::vector<std::string>& labels);

    size_t cacheSize() const { return cache_.size(); }
    // Drops every cached asset whose address starts with `prefix`, so the next
    // request reads the file again (a file the game itself has just rewritten).
    void Forget(std::string_view prefix);

  protected:
    void Awake() override;

  private:
    engine::AssetCatalog& catalog() const { return *scene().Get<engine::AssetCatalog>(); }
    engine::TaskScheduler& tasks() const { return *scene().Get<engine::TaskScheduler>(); }

    struct Entry {
        std::type_index type;
        std::shared_ptr<void> asset;
    };
    // Answers from the cache, or starts the load with `begin` and caches its result.
    template <class T, class Begin>
    void LoadCached(const std::string& resKey, std::function<void(std::shared_ptr<T>)> callback,
                    Begin begin);
    template <class T>
    void StartLoad(const std::string& resKey, std::function<void(std::shared_ptr<T>)> done);
    void Release(engine::Ref<engine::GameObject> object);
    std::vector<std::string> LabelAddresses(MergeMode mode, const std::vector<std::string>& labels,
                                            const std::vector<std::string>& endings) const;
    template <class T>
    static std::vector<std::string> EndingsFor();

    std::unordered_map<std::string, Entry> cache_;
    std::unordered_set<engine::ObjectId> instances_;
};

template <class T>
void AssetManager::LoadAssetAsync(const std::string& resKey,
                                  std::function<void(std::shared_ptr<T>)> callback) {
    LoadCached<T>(resKey, std::move(callback),
                  [this, &resKey](std::function<void(std::shared_ptr<T>)> done) {
                      StartLoad<T>(resKey, std::move(done));
                  });
}

template <class T>
void AssetManager::LoadParsedAsync(const std::string& resKey,
                                   engine::AssetCatalog::TextParser<T> parse,
                                   std::function<void(std::shared_ptr<T>)> callback) {
    LoadCached<T>(resKey, std::move(callback),
                  [this, &resKey, &parse](std::function<void(std::shared_ptr<T>)> done) {
                      catalog().LoadParsed<T>(resKey, std::move(parse), std::move(done));
                  });
}

template <class T, class Begin>
void AssetManager::LoadCached(const std::string& resKey,
                              std::function<void(std::shared_ptr<T>)> callback, Begin begin) {
    if (auto it = cache_.find(resKey); it != cache_.end()) {
        if (it->second.type != std::type_index(typeid(T))) {
            engine::Log::Error("AssetManager: " + resKey + " is cached as another kind of asset");
            callback(nullptr);
            return;
        }
        callback(std::static_pointer_cast<T>(it->second.asset));
        return;
    }
    engine::Ref<AssetManager> self(this);
    begin([self, resKey, callback = std::move(callback)](std::shared_ptr<T> asset) {
        if (AssetManager* manager = self.get())
            manager->cache_.try_emplace(resKey, Entry{std::type_index(typeid(T)), asset});
        callback(asset);
    });
}

template <class T>
void AssetManager::StartLoad(const std::string& resKey,
                             std::function<void(std::shared_ptr<T>)> done) {
    engine::AssetCatalog& catalog = this->catalog();
    if constexpr (std::is_same_v<T, TextAsset>) {
        catalog.LoadText(resKey, [done = std::move(done)](std::optional<std::string> text) {
            done(text ? std::make_shared<TextAsset>(TextAsset{std::move(*text)}) : nullptr);
        });
    } else if constexpr (std::is_same_v<T, engine::Texture>) {
        catalog.LoadTexture(resKey, std::move(done));
    } else if constexpr (std::is_same_v<T, engine::Sprite>) {
        catalog.LoadSprite(resKey, std::move(done));
    } else if constexpr (std::is_same_v<T, engine::AudioClip>) {
        catalog.LoadAudio(resKey, std::move(done));
    } else if constexpr (std::is_same_v<T, engine::Template>) {
        catalog.LoadTemplate(resKey,
                             [done = std::move(done)](std::shared_ptr<const engine::Template> t) {
                                 done(std::const_pointer_cast<engine::Template>(t));
                             });
    } else {
        static_assert(sizeof(T) == 0, "no catalog load for this asset type");
    }
}

template <class T>
std::vector<std::string> AssetManager::EndingsFor() {
    if constexpr (std::is_same_v<T, TextAsset>) return {".json", ".txt"};
    if constexpr (std::is_same_v<T, engine::Texture> || std::is_same_v<T, engine::Sprite>)
        return {".png", ".jpg", ".jpeg"};
    if constexpr (std::is_same_v<T, engine::AudioClip>) return {".mp3"};
    if constexpr (std::is_same_v<T, engine::Template>) return {".prefab", ".scene"};
    return {};
}

template <class T>
void AssetManager::LoadAssetByLable(MergeMode mode,
                                    std::function<void(std::shared_ptr<T>)> loadCallback,
                                    std::function<void()> callback,
                                    const std::vector<std::string>& labels) {
    std::vector<std::string> addresses = LabelAddresses(mode, labels, EndingsFor<T>());
    auto left = std::make_shared<size_t>(addresses.size());
    if (addresses.empty()) {
        if (callback) callback();
        return;
    }
    for (const std::string& address : addresses) {
        LoadAssetAsync<T>(address, [left, loadCallback, callback](std::shared_ptr<T> asset) {
            if (loadCallback) loadCallback(asset);
            if (--*left == 0 && callback) callback();
        });
    }
}

template <class Holder>
void AssetManager::LoadSpriteAsync(const std::string& resKey, Holder* target,
                                   std::function<void(Holder*)> callback) {
    engine::Ref<Holder> holder(target);
    LoadAssetAsync<engine::Sprite>(resKey + ".png", [holder, callback](
                                                        std::shared_ptr<engine::Sprite> sprite) {
        Holder* control = holder.get();
        if (!control) {
            engine::Log::Warning("Images are destroyed before the resource has finished loading:" +
                                 (sprite ? sprite->name : std::string("(none)")));
            return;
        }
        if constexpr (requires { control->SetSprite(sprite); }) {
            control->SetSprite(sprite);
        } else {
            control->sprite = sprite;
        }
        // Renderers and images alike are switched on; only an image is tinted white.
        control->SetEnabled(true);
        if constexpr (requires { control->SetColor(engine::Color::White()); })
            control->SetColor(engine::Color::White());
        if (callback) callback(control);
    });
}

}  // namespace tempolane
