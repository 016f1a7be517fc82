#include "engine/scene/template_props.h"

#include <cmath>
#include <limits>

#include "engine/assets/asset_catalog.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// N numbers from a JSON array of exactly N numbers.
template <size_t N>
bool ReadNumbers(const Json& value, float (&out)[N]) {
    if (!value.is_array() || value.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

bool FitsInt(double value) {
    return value >= static_cast<double>(std::numeric_limits<int>::min()) &&
           value <= static_cast<double>(std::numeric_limits<int>::max());
}

}  // namespace

const Json* TemplateProps::Find(std::string_view key) const {
    if (!props_.is_object()) return nullptr;
    auto it = props_.find(std::string(key));
    // An explicit null reads like an absent member: "no value, use the default".
    return it == props_.end() || it->is_null() ? nullptr : &*it;
}

bool TemplateProps::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

void TemplateProps::Mistyped(std::string_view key, std::string_view expected) const {
    Log::Warning(context_ + ": \"" + std::string(key) + "\" should be " + std::string(expected) +
                 ", got " + ToCompact(*Find(key)) + "; the default is used");
}

void TemplateProps::WarnNoComponent(std::string_view key) const {
    Log::Warning(context_ + ": the object that \"" + std::string(key) +
                 "\" names has no component of the wanted type");
}

float TemplateProps::Float(std::string_view key, float fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    if (value->is_number()) return value->get<float>();
    Mistyped(key, "a number");
    return fallback;
}

int TemplateProps::Int(std::string_view key, int fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    if (value->is_number_unsigned()) {
        if (value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return value->get<int>();
    } else if (value->is_number_integer()) {
        if (FitsInt(static_cast<double>(value->get<int64_t>()))) return value->get<int>();
    } else if (value->is_number_float()) {
        // 3.0 is a whole number too: some writers emit every number that way.
        double number = value->get<double>();
        if (std::trunc(number) == number && FitsInt(number)) return static_cast<int>(number);
    }
    Mistyped(key, "a whole number that fits an int");
    return fallback;
}

bool TemplateProps::Bool(std::string_view key, bool fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    Mistyped(key, "true or false");
    return fallback;
}

std::string TemplateProps::String(std::string_view key, std::string_view fallback) const {
    const Json* value = Find(key);
    if (!value) return std::string(fallback);
    if (value->is_string()) return value->get<std::string>();
    Mistyped(key, "text");
    return std::string(fallback);
}

Vec2 TemplateProps::Vector2(std::string_view key, Vec2 fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    float v[2];
    if (ReadNumbers(*value, v)) return {v[0], v[1]};
    Mistyped(key, "[x, y]");
    return fallback;
}

Vec3 TemplateProps::Vector3(std::string_view key, Vec3 fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    float v[3];
    if (ReadNumbers(*value, v)) return {v[0], v[1], v[2]};
    Mistyped(key, "[x, y, z]");
    return fallback;
}

Color TemplateProps::ColorValue(std::string_view key, Color fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    if (auto color = ColorFromJson(*value)) return *color;
    Mistyped(key, "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    return fallback;
}

std::vector<std::string> TemplateProps::StringList(std::string_view key) const {
    const Json* value = Find(key);
    if (!value) return {};
    std::vector<std::string> out;
    if (value->is_array()) {
        for (const Json& item : *value) {
            if (!item.is_string()) break;
            out.push_back(item.get<std::string>());
        }
        if (out.size() == value->size()) return out;
    }
    Mistyped(key, "an array of texts");
    return {};
}

GameObject* TemplateProps::ObjectRef(std::string_view key) const {
    const Json* value = Find(key);
    if (!value) return nullptr;
    if (!value->is_string()) {
        Mistyped(key, "a path of object names");
        return nullptr;
    }
    const auto& path = value->get_ref<const std::string&>();
    if (path.empty()) return &root_;
    GameObject* found = root_.Find(path);
    if (!found)
        Log::Warning(context_ + ": \"" + std::string(key) + "\" names \"" + path +
                     "\", but the template has no object at that path under \"" + root_.name() +
                     "\"");
    return found;
}

std::shared_ptr<Texture> TemplateProps::TextureRef(std::string_view key) const {
    const Json* value = Find(key);
    if (!value) return nullptr;
    if (!value->is_string()) {
        Mistyped(key, "an asset address");
        return nullptr;
    }
    if (!catalog_) {
        Log::Warning(context_ + ": \"" + std::string(key) +
                     "\" names a texture, but the template was instantiated without a catalog");
        return nullptr;
    }
    return catalog_->TextureNow(value->get_ref<const std::string&>());
}

}  // namespace engine
