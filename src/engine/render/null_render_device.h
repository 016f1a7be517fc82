#pragma once
// The device for tests and headless runs: draws nothing, so the engine does
// not even extract a frame for it.

#include "engine/render/render_device.h"

namespace engine {

class NullRenderDevice final : public RenderDevice {
  public:
    bool drawsFrames() const override { return false; }
    void Draw(const RenderFrame&) override { CountFrame(); }
};

}  // namespace engine
