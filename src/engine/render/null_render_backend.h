#pragma once
#include "engine/render/render_backend.h"
namespace engine {
class NullRenderBackend final : public RenderBackend {
public:
    void Render(Scene&, RenderSettings&) override {}
};
}  // namespace engine
