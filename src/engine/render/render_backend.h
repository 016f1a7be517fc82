#pragma once
namespace engine {
class Scene;
struct RenderSettings;
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(Scene&, RenderSettings&) = 0;
};
}  // namespace engine
