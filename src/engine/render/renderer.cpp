#include "engine/render/renderer.h"

#include "engine/assets/template_props.h"
#include "engine/log/log.h"
#include "engine/render/render_components.h"
#include "engine/render/render_json.h"

namespace engine {

void Renderer::Load(const TemplateProps& props) {
    LoadJson(props.raw(), TemplateTextures(*this));
}

void Renderer::LoadJson(const Json& props, const TextureLoader& textures) {
    sortingOrder = renderjson::Int(props, "sortingOrder", sortingOrder, typeName());
    if (const Json* value = renderjson::Member(props, "material")) {
        if (auto material = Material::FromJson(*value, textures, typeName()))
            SetMaterial(std::move(material));
    }
}

void MeshRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    if (const Json* value = renderjson::Member(props, "mesh")) {
        if (auto loaded = Mesh::FromJson(*value, typeName())) mesh = std::move(loaded);
    }
}

void SpriteRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    color = renderjson::ColorValue(props, "color", color, typeName());
    flipX = renderjson::Bool(props, "flipX", flipX, typeName());
    flipY = renderjson::Bool(props, "flipY", flipY, typeName());
    const std::string address = renderjson::String(props, "sprite", "", typeName());
    if (address.empty()) return;
    auto texture = textures ? textures(address) : nullptr;
    if (!texture) {
        Log::Warning("SpriteRenderer: sprite texture '" + address + "' not found");
        return;
    }
    sprite = std::make_shared<Sprite>();
    sprite->name = address;
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    sprite->texture = std::move(texture);
}

}  // namespace engine
