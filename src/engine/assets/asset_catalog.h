#pragma once
#include <filesystem>
#include "engine/time/main_thread_queue.h"
namespace engine {
class AssetCatalog {
public:
    AssetCatalog(std::filesystem::path root, MainThreadQueue& queue) : root_(root), queue_(queue) {}
private:
    std::filesystem::path root_;
    MainThreadQueue& queue_;
};
}  // namespace engine
