#pragma once
// Components that put something on screen. Renderer holds the material
// choice common to all of them; MeshRenderer draws a mesh, SpriteRenderer a
// sprite facing the camera in world space. They record what to draw; a
// render backend draws it.

#include <memory>
#include <string_view>

#include "engine/json/json.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
  public:
    // Lower orders draw first among transparent things.
    int sortingOrder = 0;

    // May be shared by many renderers: changing it changes all of them.
    std::shared_ptr<Material> sharedMaterial() const { return slot_.sharedMaterial(); }
    // This renderer's own copy, made on first use; change this to change one renderer.
    std::shared_ptr<Material> material() { return slot_.material(); }
    // Replaces the shared material and drops the own copy.
    void SetMaterial(std::shared_ptr<Material> material) { slot_.SetMaterial(std::move(material)); }
    bool hasOwnMaterial() const { return slot_.hasOwnMaterial(); }
    // What the backend draws with: the own copy once made, else the shared one.
    std::shared_ptr<Material> currentMaterial() const { return slot_.currentMaterial(); }

    // A template's fields load textures through the scene's catalog.
    void Describe(FieldVisitor& v) final;
    // The same fields from JSON outside a template, textures through `textures`.
    void LoadJson(const Json& props, const TextureLoader& textures);

  protected:
    // Declares "material" and "sortingOrder"; derived renderers add their own fields.
    virtual void DescribeWith(FieldVisitor& v, const TextureLoader& textures);
    // Names the component in warnings about its template.
    virtual std::string_view typeName() const = 0;

  private:
    MaterialSlot slot_;
};

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
  public:
    std::shared_ptr<Mesh> mesh;

  protected:
    // Adds "mesh": a primitive name or object, or a mesh file (see Mesh::FromJson).
    void DescribeWith(FieldVisitor& v, const TextureLoader& textures) override;
    std::string_view typeName() const override { return "MeshRenderer"; }
};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();  // multiplies the sprite
    bool flipX = false;
    bool flipY = false;

  protected:
    // Adds "sprite" (a texture address, drawn whole), "color", "flipX", "flipY".
    void DescribeWith(FieldVisitor& v, const TextureLoader& textures) override;
    std::string_view typeName() const override { return "SpriteRenderer"; }
};

}  // namespace engine
