/*
 * Imports a dropped song on a worker thread and reports it with toasts and a progress bar. Start
 * launches the worker, which writes its progress into shared_ and posts the result to the main
 * thread's queue, where the song is handed to the music manager and running is cleared. Update
 * copies the progress to the bar and hides it once nothing runs.
 */
#include "app/song_drop.h"

#include "core/game_context.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "importer/song_import.h"
#include "meta/music/music_manager.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

namespace {

constexpr float kToastSeconds = 4.0f;
constexpr float kBarHeight = 12.0f;

}  // namespace

SongDrop::SongDrop(engine::Engine& engine, std::filesystem::path songsDir)
    : engine_(engine), songsDir_(std::move(songsDir)) {}

SongDrop::~SongDrop() {
    if (worker_.joinable()) worker_.join();
}

void SongDrop::Start(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (shared_->running) {
        BrisolSdk::Instance().ShowToast("one song at a time: " + name + " waits", false,
                                        kToastSeconds);
        return;
    }
    // The last worker has already posted its result, so this wait is short. It cannot be left out:
    // assigning to a std::thread that is still joinable ends the program.
    if (worker_.joinable()) worker_.join();
    shared_->running = true;
    shared_->progress = 0.0f;
    ShowBar(true);
    BrisolSdk::Instance().ShowToast("importing " + name + "...", false, kToastSeconds);
    importer::ImportRequest request{path, "easy", "", "", songsDir_};
    // The worker and the posted result hold shared_ by value and not `this`, so a result handled
    // after the SongDrop is gone still writes to live flags.
    worker_ = std::thread([shared = shared_, request, &queue = engine_.mainThread()] {
        auto progress = [&shared](importer::ImportStage, float done) { shared->progress = done; };
        importer::ImportResult result = importer::ImportSong(request, progress);
        // The line reaches the player on the main thread; a queue that is gone drops it.
        queue.Post([shared, line = result.line, ok = result.ok, id = result.id] {
            if (ok) {
                engine::Log::Info(line);
                // The song list shows it now, not only after a restart.
                if (GameContext::Exists()) MusicManager::Instance().TakeImportedSong(id);
            } else {
                engine::Log::Warning(line);
            }
            shared->progress = 1.0f;
            shared->running = false;
            if (BrisolSdk::HasInstance())
                BrisolSdk::Instance().ShowToast(line, false, kToastSeconds);
        });
    });
}

// The bar is built on first use. Without a UIRoot there is none, and the import goes on without
// it.
void SongDrop::ShowBar(bool shown) {
    if (!bar_) {
        engine::GameObject* root = engine_.scene().Find("UIRoot");
        if (!root) return;
        engine::GameObject* bar = engine_.scene().CreateObject("ImportProgress", root);
        auto* rect = bar->AddComponent<engine::RectTransform>();
        // Anchored to both top corners, so a width of 0 in sizeDelta means the parent's full
        // width.
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->sizeDelta = {0.0f, kBarHeight};
        auto* image = bar->AddComponent<engine::Image>();
        image->imageType = engine::ImageType::Filled;
        image->SetColor({0.35f, 0.85f, 1.0f, 0.9f});
        bar_ = engine::Ref<engine::GameObject>(bar);
        fill_ = engine::Ref<engine::Image>(image);
    }
    if (auto* bar = bar_.get()) bar->SetActive(shown);
}

void SongDrop::Update() {
    if (auto* image = fill_.get()) image->SetFillAmount(shared_->progress);
    const engine::GameObject* bar = bar_.get();
    if (!shared_->running && bar && bar->activeSelf()) ShowBar(false);
}

}  // namespace tempolane
