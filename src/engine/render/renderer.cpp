/*
 * Reads the fields of the renderer components, from a template or from plain JSON. Describe and
 * LoadJson both end in the virtual DescribeWith, where a derived class calls the base first and
 * then adds its own keys; they differ in the visitor and in where textures come from. A visitor
 * built for remapping a copy carries no field values, so the nested readers below do not run for
 * it.
 */
#include "engine/render/renderer.h"

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/render/render_components.h"
#include "engine/scene/field_visitor.h"

namespace engine {

void Renderer::Describe(FieldVisitor& v) {
    // Looked up on first use: a copy being remapped loads nothing.
    DescribeWith(v,
                 [this](const std::string& address) { return TemplateTextures(*this)(address); });
}

void Renderer::LoadJson(const Json& props, const TextureLoader& textures) {
    const Fields fields(props, std::string(typeName()));
    FieldVisitor v(fields);
    DescribeWith(v, textures);
}

void Renderer::DescribeWith(FieldVisitor& v, const TextureLoader& textures) {
    v.Field("sortingOrder", sortingOrder);
    v.Nested("material", [&](const Json& value, const Fields&) {
        if (auto material = Material::FromJson(value, textures, typeName()))
            SetMaterial(std::move(material));
    });
}

void MeshRenderer::DescribeWith(FieldVisitor& v, const TextureLoader& textures) {
    Renderer::DescribeWith(v, textures);
    v.Nested("mesh", [this](const Json& value, const Fields&) {
        if (auto loaded = Mesh::FromJson(value, typeName(), TemplateMeshes(*this)))
            mesh = std::move(loaded);
    });
}

void SpriteRenderer::DescribeWith(FieldVisitor& v, const TextureLoader& textures) {
    Renderer::DescribeWith(v, textures);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
    v.Nested("sprite", [&](const Json&, const Fields& fields) {
        const std::string address = fields.Text("sprite", "");
        if (address.empty()) return;
        // An empty loader is treated like a texture that was not found: the current sprite stays.
        auto texture = textures ? textures(address) : nullptr;
        if (!texture) {
            Log::Warning("SpriteRenderer: sprite texture '" + address + "' not found");
            return;
        }
        // A new Sprite, since copies of this component share the old one through their pointer.
        sprite = std::make_shared<Sprite>();
        sprite->name = address;
        sprite->width = static_cast<float>(texture->width);
        sprite->height = static_cast<float>(texture->height);
        sprite->texture = std::move(texture);
    });
}

}  // namespace engine
