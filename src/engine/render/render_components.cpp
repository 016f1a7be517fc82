/*
 * Binds the render components to their template type names and gives their JSON loading a function
 * that fetches textures through the scene's AssetResolver.
 */
#include "engine/render/render_components.h"

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/fog_settings.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/asset_resolver.h"
#include "engine/scene/scene.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<FogSettings>("FogSettings");
}

// The resolver is looked up once, here, and captured as a raw pointer, so the returned loader must
// not outlive it. A component without a game object gets a loader that warns and returns null on
// every call.
TextureLoader TemplateTextures(const Component& component) {
    AssetResolver* assets =
        component.gameObject() ? component.scene().Get<AssetResolver>() : nullptr;
    return [assets](const std::string& address) -> std::shared_ptr<Texture> {
        if (!assets) {
            Log::Warning("Render: texture '" + address + "' needs a scene with an asset catalog");
            return nullptr;
        }
        return assets->Get<Texture>(address);
    };
}

}  // namespace engine
