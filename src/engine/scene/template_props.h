#pragma once
// The fields that a template sets on one component: a JSON object of
// properties, read with defaults. References to other objects of the same
// template are '/'-separated paths from the template's root object ("" is the
// root itself); references to assets are catalog addresses. A member of the
// wrong type logs a warning naming `context` and gives the fallback.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"

namespace engine {

class AssetCatalog;
class GameObject;
struct Texture;

class TemplateProps {
  public:
    // `context` names the component in warnings, e.g. "Note/Body BoxCollider".
    TemplateProps(const Json& props, GameObject& root, AssetCatalog* catalog,
                  std::string context = "template")
        : props_(props), root_(root), catalog_(catalog), context_(std::move(context)) {}

    bool Has(std::string_view key) const;
    const Json& raw() const { return props_; }

    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, std::string_view fallback = {}) const;
    // [x, y] and [x, y, z] arrays.
    Vec2 Vector2(std::string_view key, Vec2 fallback) const;
    Vec3 Vector3(std::string_view key, Vec3 fallback) const;
    // "#RRGGBB[AA]" text or an [r, g, b(, a)] array of 0..1 numbers.
    Color ColorValue(std::string_view key, Color fallback) const;
    // Empty, with a warning, unless every element is text.
    std::vector<std::string> StringList(std::string_view key) const;

    // The object at the path held by `key`, or null (with a warning) when it does
    // not exist. A key that is absent gives null quietly: the reference is optional.
    GameObject* ObjectRef(std::string_view key) const;
    // The first T on that object; null, with a warning, when it has none.
    template <class T>
    T* ComponentRef(std::string_view key) const;
    // The texture at the catalog address held by `key` (loaded once, then cached).
    std::shared_ptr<Texture> TextureRef(std::string_view key) const;

  private:
    const Json* Find(std::string_view key) const;
    void Mistyped(std::string_view key, std::string_view expected) const;
    void WarnNoComponent(std::string_view key) const;
    const Json& props_;
    GameObject& root_;
    AssetCatalog* catalog_;
    std::string context_;
};

}  // namespace engine

#include "engine/scene/game_object.h"

namespace engine {
template <class T>
T* TemplateProps::ComponentRef(std::string_view key) const {
    GameObject* object = ObjectRef(key);
    if (!object) return nullptr;
    T* component = object->GetComponent<T>();
    if (!component) WarnNoComponent(key);
    return component;
}
}  // namespace engine
