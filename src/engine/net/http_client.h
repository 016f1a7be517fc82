#pragma once
#include "engine/time/main_thread_queue.h"
namespace engine {
class HttpClient {
public:
    explicit HttpClient(MainThreadQueue& queue) : queue_(queue) {}
private:
    MainThreadQueue& queue_;
};
}  // namespace engine
