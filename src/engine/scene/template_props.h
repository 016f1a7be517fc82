#pragma once
// The fields that a template sets on one component: a JSON object of
// properties, read with defaults through the one field reader (Fields).
// References to other objects of the same template are '/'-separated paths
// from the template's root object ("" is the root itself); references to
// assets are catalog addresses, resolved through the AssetResolver that the
// instantiation passed in. A member of the wrong type logs a warning naming
// `context` and gives the fallback.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fields.h"
#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/scene/asset_resolver.h"

namespace engine {

class GameObject;

class TemplateProps {
  public:
    // `context` names the component in warnings, e.g. "Note/Body BoxCollider".
    TemplateProps(const Json& props, GameObject& root, AssetResolver* assets,
                  std::string context = "template")
        : fields_(props, std::move(context)), root_(root), assets_(assets) {}

    bool Has(std::string_view key) const { return fields_.Has(key); }
    const Json& raw() const { return fields_.raw(); }
    const Fields& fields() const { return fields_; }
    const std::string& context() const { return fields_.where(); }

    float Float(std::string_view key, float fallback) const { return fields_.Float(key, fallback); }
    int Int(std::string_view key, int fallback) const { return fields_.Int(key, fallback); }
    bool Bool(std::string_view key, bool fallback) const { return fields_.Bool(key, fallback); }
    std::string String(std::string_view key, std::string_view fallback = {}) const {
        return fields_.Text(key, fallback);
    }
    Vec2 Vector2(std::string_view key, Vec2 fallback) const {
        return fields_.Vector2(key, fallback);
    }
    Vec3 Vector3(std::string_view key, Vec3 fallback) const {
        return fields_.Vector3(key, fallback);
    }
    Color ColorValue(std::string_view key, Color fallback) const {
        return fields_.ColorValue(key, fallback);
    }
    // Empty, with a warning, unless every element is text.
    std::vector<std::string> StringList(std::string_view key) const {
        return fields_.TextList(key);
    }
    template <class E>
    E Enum(std::string_view key, E fallback, std::type_identity_t<EnumNames<E>> names) const {
        return fields_.Enum(key, fallback, names);
    }

    // The object at the path held by `key`, or null (with a warning) when it does
    // not exist. A key that is absent gives null quietly: the reference is optional.
    GameObject* ObjectRef(std::string_view key) const;
    // The objects at the paths listed under `key`, a null entry (with a warning)
    // for a path that names nothing.
    std::vector<GameObject*> ObjectList(std::string_view key) const;
    // The first T on that object; null, with a warning, when it has none.
    template <class T>
    T* ComponentRef(std::string_view key) const;
    // The asset at the address held by `key`, through the instantiation's resolver.
    template <class T>
    std::shared_ptr<T> AssetRef(std::string_view key) const;

  private:
    std::optional<std::string> Address(std::string_view key) const;
    GameObject* ObjectAt(std::string_view key, const std::string& path) const;
    void WarnNoComponent(std::string_view key) const;

    Fields fields_;
    GameObject& root_;
    AssetResolver* assets_;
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

template <class T>
std::shared_ptr<T> TemplateProps::AssetRef(std::string_view key) const {
    std::optional<std::string> address = Address(key);
    return address ? assets_->Get<T>(*address) : nullptr;
}
}  // namespace engine
