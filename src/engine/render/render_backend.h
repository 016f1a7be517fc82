#pragma once
// What draws the frame. The engine calls Render once a frame, after
// LateUpdate, with the scene as it stands and the shared render settings; a
// backend reads the scene's cameras and renderers and draws them (or, for the
// null backend, does not). Game code never knows which backend runs.

#include <cstdint>

namespace engine {

class Scene;
struct RenderSettings;

struct ScreenSize {
    int width = 720;
    int height = 1280;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    virtual void Render(Scene& scene, RenderSettings& settings) = 0;

    // The drawing surface changed size (a window resize, a device rotation).
    // A size without area is refused with a warning.
    void Resize(ScreenSize size);
    ScreenSize screenSize() const { return size_; }
    // Width over height, what a camera's projection needs.
    float aspect() const {
        return static_cast<float>(size_.width) / static_cast<float>(size_.height);
    }
    // Frames rendered so far.
    uint64_t frameCount() const { return frames_; }

  protected:
    // Every Render calls this once, drawn or not.
    void CountFrame() { ++frames_; }
    // After the size changed, so a GPU backend can resize its targets.
    virtual void OnResize() {}

  private:
    ScreenSize size_;
    uint64_t frames_ = 0;
};

}  // namespace engine
