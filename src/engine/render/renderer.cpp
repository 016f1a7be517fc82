/*
 * Fills the renderers from template JSON. Load passes the raw JSON and a texture loader to the
 * virtual LoadJson, and each derived version runs the base one first, then reads its own fields.
 * Current member values serve as the fallbacks, so a field the template leaves out keeps what it
 * had.
 */
#include "engine/render/renderer.h"

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/render/render_components.h"
#include "engine/scene/template_props.h"

namespace engine {

void Renderer::Load(const TemplateProps& props) {
    LoadJson(props.raw(), TemplateTextures(*this));
}

void Renderer::LoadJson(const Json& props, const TextureLoader& textures) {
    const Fields fields(props, std::string(typeName()));
    sortingOrder = fields.Int("sortingOrder", sortingOrder);
    if (const Json* value = fields.Find("material")) {
        // A material that fails to load comes back null and leaves the present one, along with the
        // renderer's own copy, in place.
        if (auto material = Material::FromJson(*value, textures, typeName()))
            SetMaterial(std::move(material));
    }
}

void MeshRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    const Fields fields(props, std::string(typeName()));
    if (const Json* value = fields.Find("mesh")) {
        if (auto loaded = Mesh::FromJson(*value, typeName(), TemplateMeshes(*this)))
            mesh = std::move(loaded);
    }
}

void SpriteRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    const Fields fields(props, std::string(typeName()));
    color = fields.ColorValue("color", color);
    flipX = fields.Bool("flipX", flipX);
    flipY = fields.Bool("flipY", flipY);
    const std::string address = fields.Text("sprite", "");
    // Colour and flips are read above this return, so a template can set them without naming a
    // sprite.
    if (address.empty()) return;
    auto texture = textures ? textures(address) : nullptr;
    if (!texture) {
        Log::Warning("SpriteRenderer: sprite texture '" + address + "' not found");
        return;
    }
    // A new Sprite is made instead of changing the old one, which others may share through its
    // pointer. The texture is moved in last because its width and height are read first.
    sprite = std::make_shared<Sprite>();
    sprite->name = address;
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    sprite->texture = std::move(texture);
}

}  // namespace engine
