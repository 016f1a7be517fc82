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

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {

class FieldVisitor {
  public:
    explicit FieldVisitor(const TemplateProps& props) : props_(&props), fields_(&props.fields()) {}
    // Values from a JSON object outside any template (a data file's entry):
    // with no tree and no asset service, references and assets stay as they are.
    explicit FieldVisitor(const Fields& fields) : fields_(&fields) {}
    explicit FieldVisitor(const CloneMap& map) : map_(&map) {}

    // A value; absent or unreadable (with a warning) keeps the member's default.
    template <class T>
    void Field(std::string_view key, T& value) {
        if (fields_) value = fields_->Get<T>(key, value);
    }
    // An enum written as one of `names`.
    template <class E>
    void Enum(std::string_view key, E& value, std::type_identity_t<EnumNames<E>> names) {
        if (fields_) value = fields_->Enum(key, value, names);
    }
    // The same, or the value's place in `names` as older templates write it.
    template <class E>
    void EnumOrNumber(std::string_view key, E& value, std::type_identity_t<EnumNames<E>> names) {
        if (fields_) value = fields_->EnumOrNumber(key, value, names);
    }
    // A value the component takes through its setter, which checks or spreads
    // it: on load the setter runs with the value read, or `current`.
    template <class T, class Set>
    void Field(std::string_view key, const T& current, Set&& set) {
        if (fields_) set(fields_->Get<T>(key, current));
    }
    // The same, for a setter that must run only when the template writes the key.
    template <class T, class Set>
    void Given(std::string_view key, const T& fallback, Set&& set) {
        if (fields_ && fields_->Has(key)) set(fields_->Get<T>(key, fallback));
    }
    // A count or size bounded by `cap` (see Fields::Capped).
    template <class T>
    void Capped(std::string_view key, T& value, std::type_identity_t<T> cap) {
        if (fields_) value = fields_->Capped(key, value, cap);
    }
    // A nested structure with its own reader, handed the member when it is there
    // and the component's fields, for warnings that name it.
    template <class Read>
    void Nested(std::string_view key, Read&& read) {
        Custom(key, [&](const Json* value, const Fields& fields) {
            if (value) read(*value, fields);
        });
    }
    // A field with its own reader, run on every load: it gets the member (null
    // when absent) and the component's fields.
    template <class Read>
    void Custom(std::string_view key, Read&& read) {
        if (fields_) read(fields_->Find(key), *fields_);
    }
    // A list of texts, each made into a value (an asset by its address, say).
    template <class T, class Make>
    void List(std::string_view key, std::vector<T>& values, Make&& make) {
        if (!fields_) return;
        values.clear();
        for (const std::string& text : fields_->TextList(key)) values.push_back(make(text));
    }
    // An asset named by its catalog address: when the template names one, `take`
    // gets it (null when it cannot be had) and the address.
    template <class T, class Take>
    void Asset(std::string_view key, Take&& take) {
        if (!props_ || !props_->Has(key)) return;
        std::shared_ptr<T> asset = props_->AssetRef<T>(key);
        take(std::move(asset), props_->String(key));
    }
    // A reference to an object or component of the same template.
    void Ref(std::string_view key, engine::Ref<GameObject>& ref) {
        if (props_)
            ref = engine::Ref<GameObject>(props_->ObjectRef(key));
        else if (map_)
            map_->Remap(ref);
    }
    template <class T>
    void Ref(std::string_view key, engine::Ref<T>& ref) {
        if (props_)
            ref = engine::Ref<T>(props_->ComponentRef<T>(key));
        else if (map_)
            map_->Remap(ref);
    }
    // A list of object paths; one that names nothing stays as a null entry.
    void Refs(std::string_view key, std::vector<engine::Ref<GameObject>>& refs) {
        if (props_) {
            refs.clear();
            for (GameObject* object : props_->ObjectList(key)) refs.emplace_back(object);
        } else {
            Kept(refs);
        }
    }
    // The same, leaving out a path that names nothing.
    void RefsFound(std::string_view key, std::vector<engine::Ref<GameObject>>& refs) {
        if (!props_) return Refs(key, refs);
        refs.clear();
        for (GameObject* object : props_->ObjectList(key))
            if (object) refs.emplace_back(object);
    }
    // The first T on each object listed, leaving out a path that names nothing.
    template <class T>
    void RefsFound(std::string_view key, std::vector<engine::Ref<T>>& refs) {
        if (!props_) return Kept(refs);
        refs.clear();
        for (GameObject* object : props_->ObjectList(key))
            if (object) refs.emplace_back(object->GetComponent<T>());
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
    const TemplateProps* props_ = nullptr;  // a template's tree and assets
    const Fields* fields_ = nullptr;        // set whenever values are read
    const CloneMap* map_ = nullptr;
};

}  // namespace engine
