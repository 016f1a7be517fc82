/*
 * Stores a material's parameters by name and mirrors the ones drawing needs into the fixed slots
 * of its MaterialSurface. The setters write both, and FromJson goes through them, so map and slots
 * stay in step. MaterialSlot adds copy-on-write on top: a renderer draws with the shared material
 * until material() is called, and with its own copy from then on.
 */
#include "engine/render/material.h"

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace engine {
namespace {

template <class V>
void Put(Material::Params<V>& params, std::string_view name, V value) {
    // The map compares string views directly, so setting an existing parameter builds no string;
    // only a new name is copied.
    if (auto it = params.find(name); it != params.end()) {
        it->second = std::move(value);
    } else {
        params.emplace(std::string(name), std::move(value));
    }
}

// Calls `read(name, value)` for each member of the object at `key`, if there is one.
template <class Read>
void EachMember(const Json& material, std::string_view key, std::string_view what, Read read) {
    const Fields fields(material, std::string(what));
    const Json* group = fields.Find(key);
    // A missing group is normal and passes without a warning; a group of the wrong kind does not.
    if (!group) return;
    if (!group->is_object()) {
        fields.WarnKind(key, "an object of named parameters");
        return;
    }
    // Warnings about a member then name its group, as in "Tree material floats".
    const Fields members(*group, std::string(what) + " " + std::string(key));
    for (const auto& [name, value] : group->items()) read(members, name);
}

// Keeps the resolved slot of a parameter in step with its named value.
void ResolveFloat(MaterialSurface& s, std::string_view name, float value) {
    // Names not listed here live only in the map, where GetFloat finds them.
    if (name == "_SwerveX") {
        s.bend.x = value;
    } else if (name == "_SwerveY") {
        s.bend.y = value;
    } else if (name == "_RimPower") {
        s.rimPower = value;
    } else if (name == "_Lit") {
        // Only exactly 1 switches it on; 0.5 counts as off.
        s.lit = value == 1.0f;
    } else if (name == "_Additive") {
        s.additive = value == 1.0f;
    } else if (name == "_Stretch") {
        s.stretch = value;
    } else if (name == "_Filter") {
        // The cast drops the fraction, so 1.9 selects 1.
        s.filter = static_cast<int>(value);
    } else if (name == "_Wrap") {
        s.wrap = static_cast<int>(value);
    }
}

void ResolveColor(MaterialSurface& s, std::string_view name, Color value) {
    if (name == Material::kColor) {
        s.color = value;
    } else if (name == "_RimColor") {
        // Setting the colour is what turns the effect on, whatever the colour is; nothing here
        // turns it off again.
        s.hasRim = true;
        s.rim = value;
    } else if (name == "_EmissionColor") {
        s.hasEmission = true;
        s.emission = value;
    } else if (name == "_PulseColor") {
        s.hasPulse = true;
        s.pulse = value;
    }
}

}  // namespace

void Material::SetFloat(std::string_view name, float value) {
    Put(floats_, name, value);
    ResolveFloat(surface_, name, value);
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view name, Color value) {
    Put(colors_, name, value);
    ResolveColor(surface_, name, value);
}

Color Material::GetColor(std::string_view name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    // The raw pointer is taken before the move below empties the argument. The map entry then
    // keeps the texture alive for it.
    if (name == kMainTex) surface_.mainTexture = texture.get();
    Put(textures_, name, std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

std::shared_ptr<Material> Material::FromJson(const Json& value, const TextureLoader& textures,
                                             std::string_view what) {
    if (!value.is_object()) {
        Log::Warning(std::string(what) +
                     ": a material is an object like {\"shader\": \"Road\", \"floats\": {...}}");
        return nullptr;
    }
    const std::string label = std::string(what) + " material";
    auto material = std::make_shared<Material>(Fields(value, label).Text("shader", "Standard"));
    EachMember(value, "floats", label, [&](const Fields& group, const std::string& name) {
        if (auto number = group.Get<float>(name)) material->SetFloat(name, *number);
    });
    EachMember(value, "colors", label, [&](const Fields& group, const std::string& name) {
        if (auto color = group.Get<Color>(name)) material->SetColor(name, *color);
    });
    EachMember(value, "textures", label, [&](const Fields& group, const std::string& name) {
        std::optional<std::string> address = group.Get<std::string>(name);
        if (!address) return;
        // An empty loader counts as not found. The parameter is still set, to null, after the
        // warning.
        auto texture = textures ? textures(*address) : nullptr;
        if (!texture) Log::Warning(label + ": texture '" + *address + "' not found");
        material->SetTexture(name, std::move(texture));
    });
    return material;
}

// Copies the own material's contents but only the pointer to the shared one. The textures stay
// shared between the copies, so the copied surface's raw pointer still refers to a texture the new
// material holds.
MaterialSlot::MaterialSlot(const MaterialSlot& other)
    : shared_(other.shared_),
      own_(other.own_ ? std::make_shared<Material>(*other.own_) : nullptr) {}

MaterialSlot& MaterialSlot::operator=(const MaterialSlot& other) {
    // Copies into a temporary, then move-assigns it, so the copying rule stays in the constructor
    // alone.
    if (this != &other) *this = MaterialSlot(other);
    return *this;
}

const std::shared_ptr<Material>& MaterialSlot::material() {
    // The copy is a snapshot: later changes to the shared material no longer show on this
    // renderer.
    if (!own_) own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
    return own_;
}

void MaterialSlot::SetMaterial(std::shared_ptr<Material> shared) {
    shared_ = std::move(shared);
    // Without this, currentMaterial() would go on returning the old copy.
    own_.reset();
}

}  // namespace engine
