#pragma once
// The asset catalog: loads text, images, audio and templates by address
// ("Assets/<path>" names <root>/<path>) on worker threads, and hands each result
// to its callback on the main thread through the MainThreadQueue. An address
// that would leave the asset folder is refused.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/asset_resolver.h"
#include "engine/scene/object.h"
#include "engine/time/main_thread_queue.h"

namespace engine {

class Template;

class AssetCatalog final : public AssetResolver {
  public:
    static constexpr std::string_view kPrefix = "Assets/";
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: loads run inside each request.
    static constexpr size_t kDefaultWorkers = 0;
#else
    static constexpr size_t kDefaultWorkers = 2;
#endif

    // With `workers` == 0 every load runs inside the request itself; its callback
    // still waits for the next drain, so a fixed-step run sees each result in
    // the same frame every time.
    AssetCatalog(std::filesystem::path root, MainThreadQueue& queue,
                 size_t workers = kDefaultWorkers);
    // Stops the workers; results that are still queued are dropped, never delivered.
    ~AssetCatalog() override;
    AssetCatalog(const AssetCatalog&) = delete;
    AssetCatalog& operator=(const AssetCatalog&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Off for a device that draws nothing: a texture then only reads its
    // size from the file's header and never has its pixels decoded. On by
    // default (tools, tests, a device that draws).
    void SetDecodesPixels(bool decode) { decodePixels_ = decode; }

    // Addresses that start with `prefix` (say "Songs/") name files under `root`
    // instead, with the same refusals; for the player's own files beside the
    // shipped ones. Mount before the first load.
    void Mount(std::string prefix, std::filesystem::path root);
    // True when the address starts with "Assets/" or a mounted prefix.
    bool Serves(std::string_view address) const;

    // The file an address names, or an empty path (with a logged error) when refused.
    std::filesystem::path Resolve(std::string_view address) const;

    // Each callback runs on the main thread at a later drain, never inside the call.
    // A refused, missing or undecodable asset gives an empty result and an
    // error line, and so does a file that is not a regular file or is larger
    // than its kind's cap (engine/fs/regular_file.h).
    void LoadText(std::string_view address, std::function<void(std::optional<std::string>)> done);
    // Decoded to RGBA8 (only its header while pixels are not decoded).
    void LoadTexture(std::string_view address, std::function<void(std::shared_ptr<Texture>)> done);
    // A sprite that covers the whole texture.
    void LoadSprite(std::string_view address, std::function<void(std::shared_ptr<Sprite>)> done);
    void LoadAudio(std::string_view address, std::function<void(std::shared_ptr<AudioClip>)> done);
    // Parsed on the worker; instantiate it on the main thread.
    void LoadTemplate(std::string_view address,
                      std::function<void(std::shared_ptr<const Template>)> done);

    // Reads the text and turns it into a T with `parse` on the worker, so a big
    // file costs the main thread nothing. `parse` must touch nothing the main
    // thread uses; a missing file gives null without calling it.
    template <class T>
    using TextParser =
        std::function<std::shared_ptr<T>(std::string text, const std::string& address)>;
    template <class T>
    void LoadParsed(std::string_view address, TextParser<T> parse,
                    std::function<void(std::shared_ptr<T>)> done) {
        LoadParsedText(
            address,
            [parse = std::move(parse)](std::string text, const std::string& name)
                -> std::shared_ptr<void> { return parse(std::move(text), name); },
            [done = std::move(done)](std::shared_ptr<void> result) {
                done(std::static_pointer_cast<T>(std::move(result)));
            });
    }

    // The addresses of the files directly inside the folder at `folderAddress`
    // ("Assets/Sprite/Cars"), sorted; empty for a refused or missing folder.
    std::vector<std::string> List(std::string_view folderAddress) const;

    // Main thread only: the texture now, once per address (a failure is
    // remembered too, so a broken reference logs once). Now it knows its size
    // from the file's header; its pixels are decoded on a worker and arrive
    // at a later drain.
    std::shared_ptr<Texture> TextureNow(std::string_view address);
    // Main thread only: a mesh file, loaded once per address like textures.
    std::shared_ptr<Mesh> MeshNow(std::string_view address);
    // Main thread only: reads and parses the template now, for what must show
    // on the frame it is asked for (a toast). Null (with an error) when refused,
    // missing or malformed.
    std::shared_ptr<const Template> TemplateNow(std::string_view address) const;
    // For the components below the catalog: now, textures and meshes (through
    // TextureNow and MeshNow); later, textures, sprites and audio clips.
    std::shared_ptr<void> AssetNow(std::string_view address, std::type_index type) override;
    void LoadAsset(std::string_view address, std::type_index type,
                   std::function<void(std::shared_ptr<void>)> done) override;

    // Loads requested and not yet handed to the queue.
    size_t loading() const;
    // Blocks until every requested load has posted its result (tests, loading screens).
    void WaitIdle();

  private:
    using Job = std::function<void()>;

    template <class Result>
    void Submit(std::string_view address,
                std::function<Result(const std::filesystem::path&, const std::string&)> load,
                std::function<void(Result)> done);
    void LoadParsedText(std::string_view address, TextParser<void> parse,
                        std::function<void(std::shared_ptr<void>)> done);
    // Gives a texture of this catalog its `reload`.
    void Adopt(const std::shared_ptr<Texture>& texture);
    // Decodes `bytes` (or the file, read again) on a worker and hands the
    // pixels to the texture at a later drain.
    void DecodePixels(const std::shared_ptr<Texture>& texture, std::optional<std::string> bytes);
    // Loads run before pixel decodes, so a text, template or song that a
    // caller waits for does not queue behind a level's images.
    enum class Lane { Load, Decode };
    void Enqueue(Job job, Lane lane = Lane::Load);
    void WorkerLoop();

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::filesystem::path>> mounts_;
    MainThreadQueue& queue_;
    bool decodePixels_ = true;
    // Results posted before the catalog went away check it (on the main
    // thread) and are dropped.
    Lifetime lifetime_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;  // its first `queuedLoads_` are loads, then decodes
    size_t queuedLoads_ = 0;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;

    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes_;
};

}  // namespace engine
