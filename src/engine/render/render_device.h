#pragma once
// What draws the frame. After LateUpdate the engine extracts a flat
// RenderFrame from the scene (cameras, draw items, the look, the UI) and
// hands it to Draw; a device never sees a scene object, so a GPU device, a
// later mobile or web one, and the null device for tests all implement the
// same small contract. Game code never knows which device runs.

#include <cstdint>
#include <vector>

namespace engine {

struct RenderFrame;

struct ScreenSize {
    int width = 720;
    int height = 1280;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class RenderDevice {
  public:
    struct FrameStats {
        int drawCalls = 0;  // of the frame's content: world, sky and UI
        int triangles = 0;
        int screenPasses = 0;  // whole-screen passes after the world (resolve, glow, composite)
    };

    virtual ~RenderDevice() = default;

    // False for a device that draws nothing; the engine then skips extraction.
    virtual bool drawsFrames() const = 0;
    // Draws the frame into the current target (a window's back buffer).
    virtual void Draw(const RenderFrame& frame) = 0;
    // Readies what the first frame would otherwise pay for (a driver's
    // compiled shader variants), once; for a set-up to call while its loads
    // run. Draw does it itself when nobody asked.
    virtual void Prepare() {}
    // The last drawn frame as RGBA8, rows top to bottom; false when none was drawn.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
        (void)rgba, (void)width, (void)height;
        return false;
    }
    // What the last Draw cost.
    const FrameStats& lastFrameStats() const { return stats_; }

    // The drawing surface changed size (a window resize, a device rotation).
    // A size without area is refused with a warning.
    void Resize(ScreenSize size);
    ScreenSize screenSize() const { return size_; }
    // Width over height, what a camera's projection needs.
    float aspect() const {
        return static_cast<float>(size_.width) / static_cast<float>(size_.height);
    }
    // Frames passed through the device so far, drawn or not.
    uint64_t frameCount() const { return frames_; }
    // The engine calls this for a frame it does not extract (drawsFrames false).
    void SkipFrame() { ++frames_; }

  protected:
    // Every Draw calls this once.
    void CountFrame() { ++frames_; }
    FrameStats& stats() { return stats_; }
    // After the size changed, so a GPU device can resize its targets.
    virtual void OnResize() {}

  private:
    ScreenSize size_;
    uint64_t frames_ = 0;
    FrameStats stats_;
};

}  // namespace engine
