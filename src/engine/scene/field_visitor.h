#pragma once
// One declaration of a component's fields (Component::Describe) drives both
// reading them from a template and, after Instantiate, pointing references
// into the original tree at the copies. Each field names its key and default
// once; the copy itself is the component's copy constructor.
//
//   void Describe(FieldVisitor& v) override {
//       v.Field("speed", speed);  // the member's initializer is the default
//       v.Ref("cameraNode", cameraNode);
//   }

#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {

class FieldVisitor {
  public:
    explicit FieldVisitor(const TemplateProps& props) : props_(&props) {}
    explicit FieldVisitor(const CloneMap& map) : map_(&map) {}

    // A value; absent or unreadable (with a warning) keeps the member's default.
    template <class T>
    void Field(std::string_view key, T& value) {
        if (props_) value = props_->fields().Get<T>(key, value);
    }
    // An enum written as one of `names`.
    template <class E>
    void Enum(std::string_view key, E& value, std::type_identity_t<EnumNames<E>> names) {
        if (props_) value = props_->fields().Enum(key, value, names);
    }
    // A reference to an object or component of the same template.
    void Ref(std::string_view key, engine::Ref<GameObject>& ref) {
        if (props_)
            ref = engine::Ref<GameObject>(props_->ObjectRef(key));
        else
            map_->Remap(ref);
    }
    template <class T>
    void Ref(std::string_view key, engine::Ref<T>& ref) {
        if (props_)
            ref = engine::Ref<T>(props_->ComponentRef<T>(key));
        else
            map_->Remap(ref);
    }
    // A list of object paths; one that names nothing stays as a null entry.
    void Refs(std::string_view key, std::vector<engine::Ref<GameObject>>& refs) {
        if (props_) {
            refs.clear();
            for (GameObject* object : props_->ObjectList(key)) refs.emplace_back(object);
        } else {
            for (auto& ref : refs) map_->Remap(ref);
        }
    }
    // A reference the component sets itself (no key): only remapped on a copy.
    template <class T>
    void Kept(engine::Ref<T>& ref) {
        if (map_) map_->Remap(ref);
    }
    template <class T>
    void Kept(std::vector<engine::Ref<T>>& refs) {
        if (map_)
            for (auto& ref : refs) map_->Remap(ref);
    }

  private:
    const TemplateProps* props_ = nullptr;
    const CloneMap* map_ = nullptr;
};

}  // namespace engine
