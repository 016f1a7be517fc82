#include "engine/render/render_components.h"

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
}

TextureLoader TemplateTextures() {
    return [](const std::string& address) -> std::shared_ptr<Texture> {
        Engine* engine = Engine::Current();
        if (!engine) {
            Log::Warning("Render: texture '" + address + "' needs a running engine to load");
            return nullptr;
        }
        return engine->assets().TextureNow(address);
    };
}

}  // namespace engine
