#pragma once
// A music file dropped onto the window becomes a song of the player's own: it
// is imported on a worker thread while the main thread keeps drawing, a bar
// along the top of the screen shows how far it got, and the result line
// shows as a toast. One import at a time; a drop meanwhile is refused.
// The browser build, which has no importer, refuses every drop
// (song_drop_browser.cpp).

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene/object.h"

namespace engine {
class Engine;
class GameObject;
class Image;
}  // namespace engine

namespace tempolane {

class SongDrop {
  public:
    SongDrop(engine::Engine& engine, std::filesystem::path songsDir);
    // Waits for a running import: it writes the player's files and must not be cut off.
    ~SongDrop();
    SongDrop(const SongDrop&) = delete;
    SongDrop& operator=(const SongDrop&) = delete;

    void Start(const std::string& path);
    // Once a frame, on the main thread: moves the bar.
    void Update();

  private:
    struct Shared {
        std::atomic<float> progress{0.0f};
        std::atomic<bool> running{false};
    };
    void ShowBar(bool shown);

    engine::Engine& engine_;
    std::filesystem::path songsDir_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread worker_;
    engine::Ref<engine::GameObject> bar_;
    engine::Ref<engine::Image> fill_;
};

}  // namespace tempolane
