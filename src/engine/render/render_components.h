#pragma once
// Template support for the render components: their registration by type
// name, and the texture loading that their template fields use.

#include "engine/render/material.h"
#include "engine/scene/component_registry.h"

namespace engine {

// Registers "MeshRenderer", "SpriteRenderer", "Camera", "ParticleSystem", "TrailRenderer"
// and "FogSettings".
void RegisterRenderComponents(ComponentRegistry& registry);

// Loads textures by catalog address, at once, through the running engine's
// catalog (which caches them); without an engine every address fails with a warning.
TextureLoader TemplateTextures(const Component& component);

}  // namespace engine
