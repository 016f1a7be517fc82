#pragma once
// The backend for tests and headless runs: counts frames and draws nothing.

#include "engine/render/render_backend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
  public:
    void Render(Scene&, RenderSettings&) override { CountFrame(); }
};

}  // namespace engine
