/*
 * Turns addresses into files below a root folder and loads them, either at once or through a job
 * queue. A request is resolved on the calling thread, its file is read and parsed by a worker, and
 * the result is posted to the main-thread queue, where the callback runs. The mutex guards only
 * the job queue and its counters; mounts and the texture and mesh caches have no lock, so workers
 * must not touch them. Posted work checks `lifetime_` first, because it can be drained after the
 * catalog is gone.
 */
#include "engine/assets/asset_catalog.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "engine/audio/audio_clip.h"
#include "engine/fs/regular_file.h"
#include "engine/log/log.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The address as it can be printed: control characters are escaped, so a NUL
// cannot cut the line short.
std::string Printable(std::string_view address) {
    std::string out;
    for (char c : address) {
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative there and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += c == '\0' ? "\\0" : "?";
        } else {
            out += c;
        }
    }
    return out;
}

void Refuse(std::string_view address, std::string_view why) {
    Log::Error("AssetCatalog: refused address \"" + Printable(address) + "\": " + std::string(why));
}

// The part after the prefix, checked without looking at the file system.
std::optional<fs::path> RelativePart(std::string_view address, std::string_view prefix) {
    if (!address.starts_with(prefix)) {
        Refuse(address, "addresses start with \"Assets/\"");
        return std::nullopt;
    }
    // A NUL would end the path early in the system's file calls, and a backslash separates folders
    // on some platforms but is part of a name on others.
    if (address.find('\\') != std::string_view::npos ||
        address.find('\0') != std::string_view::npos) {
        Refuse(address, "backslashes and NUL characters are not allowed; use '/'");
        return std::nullopt;
    }
    std::string_view rest = address.substr(prefix.size());
    fs::path relative = fs::path(rest);
    // Looked for before normalizing, which would fold "a/../b" into "b" and hide the "..".
    for (const fs::path& part : relative) {
        if (part == "..") {
            Refuse(address, "\"..\" would leave the asset folder");
            return std::nullopt;
        }
    }
    relative = relative.lexically_normal();
    // "Assets//etc/x" leaves "/etc/x", and joining an absolute path to the root with `/` would
    // replace the root altogether.
    if (relative.is_absolute() || relative.has_root_name()) {
        Refuse(address, "the path after \"Assets/\" must be relative");
        return std::nullopt;
    }
    // Catches "Assets/" (empty), "Assets/." and a trailing slash as in "Assets/Sprite/", which has
    // no file name.
    if (relative.empty() || relative == "." || !relative.has_filename()) {
        Refuse(address, "it names a folder, not a file");
        return std::nullopt;
    }
    return relative;
}

// True when `file`, with its symbolic links followed, still lies inside `root`.
bool StaysInside(const fs::path& root, const fs::path& file) {
    std::error_code error;
    // Both sides are resolved, since the root may itself be reached through a link. The weak form
    // accepts a file that does not exist, so a missing file passes here and is reported when it is
    // read.
    fs::path realRoot = fs::weakly_canonical(root, error);
    if (error) return false;
    fs::path realFile = fs::weakly_canonical(file, error);
    if (error) return false;
    fs::path inside = realFile.lexically_relative(realRoot);
    // With root /data/a, the file /data/a/x gives "x" and passes, while /data/b/x gives "../b/x"
    // and fails. An empty result means that no relative path exists between the two.
    return !inside.empty() && *inside.begin() != "..";
}

// The file's bytes, or nothing (with an error line) for a missing, special or oversized file.
std::optional<std::string> ReadBytes(const fs::path& file, std::string_view address,
                                     size_t maxBytes) {
    FileRead read = ReadRegularFile(file, maxBytes);
    if (read.ok()) return std::move(read.bytes);
    std::string what = read.error == FileReadError::Missing ? "no file for " : "cannot read ";
    Log::Error("AssetCatalog: " + what + std::string(address) + " (" + file.string() +
               "): " + read.reason);
    return std::nullopt;
}

std::optional<std::string> ReadText(const fs::path& file, std::string_view address) {
    return ReadBytes(file, address, kMaxTextFileBytes);
}

std::optional<std::string> ReadImageBytes(const fs::path& file, std::string_view address) {
    return ReadBytes(file, address, kMaxImageFileBytes);
}

// The texture with its pixels decoded (and their mean colour), or with only
// its header's size.
std::shared_ptr<Texture> ReadTexture(const std::optional<std::string>& bytes,
                                     const std::string& address, bool withPixels) {
    // No bytes means that the refusal or failed read has already been logged, so nothing is added
    // here.
    if (!bytes) return nullptr;
    std::shared_ptr<Texture> texture =
        withPixels ? DecodeImage(*bytes, address) : ReadImageHeader(*bytes, address);
    if (!texture) {
        Log::Error("AssetCatalog: cannot load image " + address);
        return nullptr;
    }
    if (withPixels) texture->averageColor = AverageColor(*texture);
    return texture;
}

std::shared_ptr<AudioClip> ReadAudio(const fs::path& file, const std::string& address) {
    std::shared_ptr<AudioClip> clip = LoadMp3File(file);
    if (!clip) {
        Log::Error("AssetCatalog: cannot load audio " + address);
        return nullptr;
    }
    clip->name = address;
    return clip;
}

std::shared_ptr<const Template> ReadTemplate(const fs::path& file, const std::string& address) {
    std::optional<std::string> text = ReadText(file, address);
    if (!text) return nullptr;
    std::shared_ptr<const Template> parsed = Template::Parse(*text, address);
    if (!parsed) Log::Error("AssetCatalog: cannot load template " + address);
    return parsed;
}

}  // namespace

// The threads start in the body, after all members they use are constructed. `queue` is kept by
// reference and must outlive the catalog, as workers post to it until they are joined.
AssetCatalog::AssetCatalog(fs::path root, MainThreadQueue& queue, size_t workers)
    : root_(std::move(root)), queue_(queue) {
    workers_.reserve(workers);
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

AssetCatalog::~AssetCatalog() {
    // Declared outside the locked block, so the dropped jobs and the callbacks they hold are
    // destroyed after the mutex is released, on the destroying thread.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        queuedLoads_ = 0;
    }
    wake_.notify_all();
    // A job already running is finished, not cut short; the join waits for it, so its use of
    // `this` stays valid.
    for (std::thread& worker : workers_) worker.join();
}

void AssetCatalog::Mount(std::string prefix, std::filesystem::path root) {
    mounts_.push_back({std::move(prefix), std::move(root)});
}

bool AssetCatalog::Serves(std::string_view address) const {
    if (address.starts_with(kPrefix)) return true;
    return std::any_of(mounts_.begin(), mounts_.end(),
                       [&](const auto& mount) { return address.starts_with(mount.first); });
}

fs::path AssetCatalog::Resolve(std::string_view address) const {
    std::string_view prefix = kPrefix;
    const fs::path* root = &root_;
    // The loop does not stop at a match, so the last matching mount wins, even over "Assets/".
    // With "Songs/" mounted first and "Songs/My/" second, "Songs/My/a.mp3" is the second mount's
    // a.mp3; mounted in the reverse order it would be My/a.mp3 under the first.
    for (const auto& [mounted, folder] : mounts_)
        if (address.starts_with(mounted)) prefix = mounted, root = &folder;
    std::optional<fs::path> relative = RelativePart(address, prefix);
    if (!relative) return {};
    fs::path file = *root / *relative;
    if (!StaysInside(*root, file)) {
        Refuse(address, "a symbolic link leads out of the asset folder");
        return {};
    }
    return file;
}

std::vector<std::string> AssetCatalog::List(std::string_view folderAddress) const {
    std::vector<std::string> addresses;
    // The folder passes the same checks as a file, so an address that ends in '/' is refused and
    // gives an empty list.
    fs::path folder = Resolve(folderAddress);
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return addresses;
    std::string prefix(folderAddress);
    if (!prefix.ends_with('/')) prefix += '/';
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            addresses.push_back(prefix + entry.path().filename().string());
    // Directory iteration has no specified order; sorting makes the list the same on each run.
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

// The common path of the asynchronous loads. `load` runs on a worker and may use only its
// arguments and its own captures; `done` runs on the main thread and gets an empty Result when the
// load fails.
template <class Result>
void AssetCatalog::Submit(std::string_view address,
                          std::function<Result(const fs::path&, const std::string&)> load,
                          std::function<void(Result)> done) {
    Ref<Lifetime> alive(&lifetime_);
    fs::path file = Resolve(address);
    if (file.empty()) {
        // Posted rather than called, so a refused address also answers at a later drain and never
        // inside the request.
        queue_.Post([alive, done = std::move(done)] {
            if (alive && done) done(Result{});
        });
        return;
    }
    Enqueue([this, alive, file = std::move(file), name = std::string(address),
             load = std::move(load), done = std::move(done)]() mutable {
        Result result{};
        // An exception that left the job would end the program from a worker thread. Caught here,
        // it leaves `result` empty and the callback still comes.
        try {
            result = load(file, name);
        } catch (const std::exception& e) {
            Log::Error("AssetCatalog: loading " + name + " failed: " + e.what());
        }
        // The callback moves into the posted work, so it is destroyed on the main thread.
        queue_.Post([alive, done = std::move(done), result = std::move(result)]() mutable {
            if (alive && done) done(std::move(result));
        });
    });
}

void AssetCatalog::LoadText(std::string_view address,
                            std::function<void(std::optional<std::string>)> done) {
    Submit<std::optional<std::string>>(
        address, [](const fs::path& f, const std::string& a) { return ReadText(f, a); },
        std::move(done));
}

// Unlike TextureNow this uses no cache: two requests for one address give two textures.
void AssetCatalog::LoadTexture(std::string_view address,
                               std::function<void(std::shared_ptr<Texture>)> done) {
    Submit<std::shared_ptr<Texture>>(
        address,
        [withPixels = decodePixels_](const fs::path& f, const std::string& a) {
            return ReadTexture(ReadImageBytes(f, a), a, withPixels);
        },
        [this, done = std::move(done)](std::shared_ptr<Texture> texture) {
            // `this` is valid here because Submit tests the lifetime before it calls this
            // callback.
            Adopt(texture);
            if (done) done(std::move(texture));
        });
}

void AssetCatalog::LoadSprite(std::string_view address,
                              std::function<void(std::shared_ptr<Sprite>)> done) {
    LoadTexture(address, [done = std::move(done)](std::shared_ptr<Texture> texture) {
        if (done) done(WholeSprite(std::move(texture)));
    });
}

void AssetCatalog::LoadAudio(std::string_view address,
                             std::function<void(std::shared_ptr<AudioClip>)> done) {
    Submit<std::shared_ptr<AudioClip>>(address, ReadAudio, std::move(done));
}

void AssetCatalog::LoadTemplate(std::string_view address,
                                std::function<void(std::shared_ptr<const Template>)> done) {
    Submit<std::shared_ptr<const Template>>(address, ReadTemplate, std::move(done));
}

void AssetCatalog::LoadParsedText(std::string_view address, TextParser<void> parse,
                                  std::function<void(std::shared_ptr<void>)> done) {
    Submit<std::shared_ptr<void>>(
        address,
        [parse = std::move(parse)](const fs::path& f,
                                   const std::string& a) -> std::shared_ptr<void> {
            std::optional<std::string> text = ReadText(f, a);
            // Null when the read failed, without calling `parse`. The result is typed as void so
            // that the header's LoadParsed template can restore T with a static cast.
            return text ? parse(std::move(*text), a) : nullptr;
        },
        std::move(done));
}

std::shared_ptr<Texture> AssetCatalog::TextureNow(std::string_view address) {
    if (auto it = textures_.find(address); it != textures_.end()) return it->second;
    const std::string name(address);
    fs::path file = Resolve(address);
    std::optional<std::string> bytes = file.empty() ? std::nullopt : ReadImageBytes(file, name);
    // Only the header is parsed on the calling thread, enough for the size. The same bytes then
    // move on to the decode, so the file is read once.
    std::shared_ptr<Texture> texture = ReadTexture(bytes, name, false);
    if (texture) {
        Adopt(texture);
        if (decodePixels_) DecodePixels(texture, std::move(bytes));
    }
    // Stored even when null, so a broken address is not read again.
    textures_.emplace(name, texture);
    return texture;
}

void AssetCatalog::Adopt(const std::shared_ptr<Texture>& texture) {
    if (!texture) return;
    // The closure is stored in the texture itself, so a strong pointer to it would be a cycle that
    // keeps the texture alive for good. The lifetime check turns a reload into a no-op once the
    // catalog is gone.
    texture->reload = [this, alive = Ref<Lifetime>(&lifetime_),
                       target = std::weak_ptr<Texture>(texture)] {
        std::shared_ptr<Texture> texture = target.lock();
        if (alive && texture) DecodePixels(texture, std::nullopt);
    };
}

// Without `bytes` the texture's name serves as the address of the file, so it must stay as it was
// loaded.
void AssetCatalog::DecodePixels(const std::shared_ptr<Texture>& texture,
                                std::optional<std::string> bytes) {
    texture->reloading = true;
    // Resolved again: the file is read anew when the pixels were let go.
    fs::path file = bytes ? fs::path() : Resolve(texture->name);
    Enqueue(
        [this, alive = Ref<Lifetime>(&lifetime_), target = std::weak_ptr<Texture>(texture),
         name = texture->name, file = std::move(file), bytes = std::move(bytes)]() mutable {
            if (!bytes && !file.empty()) bytes = ReadImageBytes(file, name);
            std::shared_ptr<Texture> decoded;
            try {
                // Decodes into a separate texture; the live one is changed only on the main
                // thread, in the posted step.
                decoded = ReadTexture(bytes, name, true);
            } catch (const std::exception& e) {
                Log::Error("AssetCatalog: decoding " + name + " failed: " + e.what());
            }
            queue_.Post([alive, target, decoded = std::move(decoded)] {
                std::shared_ptr<Texture> texture = target.lock();
                if (!alive || !texture) return;
                // A failure is passed on as empty pixels, so the texture gets an answer to each
                // decode that was started.
                if (!decoded) return texture->AcceptPixels({}, std::nullopt);
                texture->AcceptPixels(std::move(decoded->pixels), decoded->averageColor);
            });
        },
        Lane::Decode);
}

// Reads and parses on the calling thread. A failure is cached as null, as with textures.
std::shared_ptr<Mesh> AssetCatalog::MeshNow(std::string_view address) {
    if (auto it = meshes_.find(address); it != meshes_.end()) return it->second;
    fs::path file = Resolve(address);
    std::optional<std::string> text = file.empty() ? std::nullopt : ReadText(file, address);
    std::shared_ptr<Mesh> mesh = text ? Mesh::ParseFile(*text, std::string(address)) : nullptr;
    meshes_.emplace(std::string(address), mesh);
    return mesh;
}

// Not cached: each call reads and parses the file again.
std::shared_ptr<const Template> AssetCatalog::TemplateNow(std::string_view address) const {
    fs::path file = Resolve(address);
    return file.empty() ? nullptr : ReadTemplate(file, std::string(address));
}

// The pointer loses its type on return, so the caller must cast it back to exactly the type it
// asked for.
std::shared_ptr<void> AssetCatalog::AssetNow(std::string_view address, std::type_index type) {
    if (type == typeid(Texture)) return TextureNow(address);
    if (type == typeid(Mesh)) return MeshNow(address);
    Log::Error("AssetCatalog: \"" + std::string(address) +
               "\" is asked for as a kind of asset that only loads asynchronously");
    return nullptr;
}

void AssetCatalog::LoadAsset(std::string_view address, std::type_index type,
                             std::function<void(std::shared_ptr<void>)> done) {
    // The callback takes a void pointer, to which each typed result converts, so it can be passed
    // on as it is.
    if (type == typeid(AudioClip)) return LoadAudio(address, std::move(done));
    if (type == typeid(Texture)) return LoadTexture(address, std::move(done));
    if (type == typeid(Sprite)) return LoadSprite(address, std::move(done));
    Log::Error("AssetCatalog: \"" + Printable(address) +
               "\" is asked for as a kind of asset the catalog does not load");
    queue_.Post([alive = Ref<Lifetime>(&lifetime_), done = std::move(done)] {
        if (alive && done) done(nullptr);
    });
}

void AssetCatalog::Enqueue(Job job, Lane lane) {
    // Without workers the job runs before the request returns, and only its posted result waits
    // for a drain.
    if (workers_.empty()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (lane == Lane::Decode) {
            jobs_.push_back(std::move(job));
        } else {
            // Inserts behind the waiting loads and ahead of the decodes. With [L1, D1, D2] and
            // `queuedLoads_` 1, a new load goes to index 1, giving [L1, L2, D1, D2] and a count of
            // 2. Loads thus keep their order among themselves.
            jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(queuedLoads_), std::move(job));
            ++queuedLoads_;
        }
    }
    wake_.notify_one();
}

size_t AssetCatalog::loading() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + busy_;
}

// Waits for the jobs, not the callbacks, which still need a drain of the main-thread queue. Called
// from inside a job it would never return, since that job counts as busy.
void AssetCatalog::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void AssetCatalog::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Tested before taking a job, so stopping wins over work that is still queued.
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Loads fill the front of the queue, so while the count is above zero the job just taken
        // was a load.
        if (queuedLoads_ > 0) --queuedLoads_;
        // Raised under the same lock as the pop; otherwise WaitIdle could find the queue empty and
        // nobody busy while this job is still to run.
        ++busy_;
        lock.unlock();
        job();
        // Frees what the job captured while the mutex is not held and before the job stops
        // counting as busy.
        job = nullptr;
        lock.lock();
        --busy_;
        if (jobs_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace engine
