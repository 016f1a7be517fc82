#include "engine/scene/template.h"

#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {
namespace {

constexpr std::array kObjectMembers{"name",     "tag",   "layer",      "active",     "position",
                                    "rotation", "scale", "quaternion", "components", "children"};

bool IsObjectMember(std::string_view key) {
    for (std::string_view known : kObjectMembers)
        if (known == key) return true;
    return false;
}

// Turns JSON into TemplateNodes, checking every member's type; the first fault
// refuses the whole template, with a warning that names the object at fault.
class Reader {
  public:
    explicit Reader(const std::string& name) : name_(name) {}

    bool Node(const Json& json, const std::string& parentPath, int depth, TemplateNode& out) {
        if (!json.is_object())
            return Fail(parentPath, parentPath.empty() ? "the template must be a JSON object"
                                                       : "each child must be a JSON object");
        if (depth > Template::kMaxDepth)
            return Fail(parentPath, "objects are nested deeper than " +
                                        std::to_string(Template::kMaxDepth) + " levels");
        auto name = json.find("name");
        if (name == json.end() || !name->is_string())
            return Fail(parentPath, "every object needs a \"name\" text");
        out.name = name->get<std::string>();
        std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        for (const auto& [key, value] : json.items())
            if (!IsObjectMember(key)) Warn(path, "unknown member \"" + key + "\" is ignored");
        return Text(json, "tag", path, out.tag) && Integer(json, "layer", path, out.layer) &&
               Flag(json, "active", path, out.active) &&
               Vector(json, "position", path, out.position) && Rotation(json, path, out.rotation) &&
               Vector(json, "scale", path, out.scale) && Components(json, path, out.components) &&
               Children(json, path, depth, out.children);
    }

  private:
    bool Fail(const std::string& path, const std::string& why) {
        Warn(path, why);
        return false;
    }
    void Warn(const std::string& path, const std::string& why) {
        Log::Warning("Template " + name_ + (path.empty() ? "" : ", object \"" + path + "\"") +
                     ": " + why);
    }
    bool Mistyped(const std::string& path, std::string_view key, std::string_view expected) {
        std::string why = "\"";
        why.append(key).append("\" must be ").append(expected);
        return Fail(path, why);
    }

    bool Text(const Json& json, const char* key, const std::string& path, std::string& out) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_string()) return Mistyped(path, key, "text");
        out = it->get<std::string>();
        return true;
    }
    bool Integer(const Json& json, const char* key, const std::string& path, int& out) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_number_integer()) return Mistyped(path, key, "a whole number");
        if (it->is_number_unsigned()) {
            auto value = it->get<uint64_t>();
            if (value > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return Mistyped(path, key, "a whole number that fits an int");
            out = static_cast<int>(value);
            return true;
        }
        auto value = it->get<int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return Mistyped(path, key, "a whole number that fits an int");
        out = static_cast<int>(value);
        return true;
    }
    bool Flag(const Json& json, const char* key, const std::string& path, bool& out) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_boolean()) return Mistyped(path, key, "true or false");
        out = it->get<bool>();
        return true;
    }
    template <size_t N>
    bool Numbers(const Json& json, const char* key, const std::string& path,
                 std::array<float, N>& out, bool& present) {
        auto it = json.find(key);
        present = it != json.end();
        if (!present) return true;
        std::string expected = "an array of " + std::to_string(N) + " numbers";
        if (!it->is_array() || it->size() != N) return Mistyped(path, key, expected);
        for (size_t i = 0; i < N; ++i) {
            if (!(*it)[i].is_number()) return Mistyped(path, key, expected);
            out[i] = (*it)[i].template get<float>();
        }
        return true;
    }
    bool Vector(const Json& json, const char* key, const std::string& path, Vec3& out) {
        std::array<float, 3> v{};
        bool present = false;
        if (!Numbers(json, key, path, v, present)) return false;
        if (present) out = Vec3(v[0], v[1], v[2]);
        return true;
    }
    bool Rotation(const Json& json, const std::string& path, Quat& out) {
        std::array<float, 3> euler{};
        std::array<float, 4> q{};
        bool hasEuler = false, hasQuat = false;
        if (!Numbers(json, "rotation", path, euler, hasEuler) ||
            !Numbers(json, "quaternion", path, q, hasQuat))
            return false;
        if (hasEuler && hasQuat) return Fail(path, "give \"rotation\" or \"quaternion\", not both");
        if (hasEuler) out = FromEuler(Vec3(euler[0], euler[1], euler[2]));
        if (hasQuat) {
            Quat value(q[3], q[0], q[1], q[2]);  // glm takes w first
            float length = glm::length(value);
            if (!(length > 1e-6f) || !std::isfinite(length))
                return Mistyped(path, "quaternion", "a rotation of non-zero length");
            out = value / length;
        }
        return true;
    }
    bool Components(const Json& json, const std::string& path,
                    std::vector<TemplateComponent>& out) {
        auto it = json.find("components");
        if (it == json.end()) return true;
        if (!it->is_array()) return Mistyped(path, "components", "an array of objects");
        for (const Json& entry : *it) {
            if (!entry.is_object()) return Mistyped(path, "components", "an array of objects");
            auto type = entry.find("type");
            if (type == entry.end() || !type->is_string())
                return Fail(path, "every component needs a \"type\" text");
            TemplateComponent component{type->get<std::string>(), true, entry};
            auto enabled = entry.find("enabled");
            if (enabled != entry.end() && !enabled->is_boolean())
                return Fail(path, "component \"" + component.type +
                                      "\": \"enabled\" must be true or false");
            if (enabled != entry.end()) component.enabled = enabled->get<bool>();
            out.push_back(std::move(component));
        }
        return true;
    }
    bool Children(const Json& json, const std::string& path, int depth,
                  std::vector<TemplateNode>& out) {
        auto it = json.find("children");
        if (it == json.end()) return true;
        if (!it->is_array()) return Mistyped(path, "children", "an array of objects");
        out.reserve(it->size());
        for (const Json& entry : *it) {
            TemplateNode child;
            if (!Node(entry, path, depth + 1, child)) return false;
            out.push_back(std::move(child));
        }
        return true;
    }

    const std::string& name_;
};

struct PendingLoad {
    Component* component;
    const TemplateComponent* source;
    std::string context;
};

struct BuildContext {
    Scene& scene;
    const ComponentRegistry& registry;
    const std::string& templateName;
    std::vector<PendingLoad> pending;
};

std::unique_ptr<GameObject> Build(BuildContext& context, const TemplateNode& node,
                                  const std::string& path) {
    Scene& scene = context.scene;
    std::unique_ptr<GameObject> object = scene.CreateDetached(node.name);
    object->SetTag(node.tag);
    object->SetLayer(node.layer);
    object->SetActive(node.active);
    object->transform().SetLocalPosition(node.position);
    object->transform().SetLocalRotation(node.rotation);
    object->transform().SetLocalScale(node.scale);
    for (const TemplateComponent& source : node.components) {
        std::unique_ptr<Component> created = context.registry.Create(source.type);
        if (!created) {
            Log::Warning("Template " + context.templateName + ": unknown component type \"" +
                         source.type + "\" on \"" + path +
                         "\" is skipped (register it in the ComponentRegistry)");
            continue;
        }
        created->SetEnabled(source.enabled);
        context.pending.push_back(
            {object->AddComponent(std::move(created)), &source, path + " " + source.type});
    }
    for (const TemplateNode& child : node.children) {
        // Adopting into a detached parent keeps the child asleep too.
        scene.Adopt(Build(context, child, path + "/" + child.name), object.get());
    }
    return object;
}

}  // namespace

std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string name) {
    std::optional<Json> json = ParseJson(text, "Template " + name);
    if (!json) return nullptr;
    TemplateNode root;
    if (!Reader(name).Node(*json, "", 0, root)) return nullptr;
    return std::make_shared<const Template>(std::move(name), std::move(root));
}

GameObject* Template::Instantiate(Scene& scene, GameObject* parent,
                                  const ComponentRegistry& registry, AssetCatalog* catalog) const {
    BuildContext context{scene, registry, name_, {}};
    std::unique_ptr<GameObject> tree = Build(context, root_, root_.name);
    for (const PendingLoad& load : context.pending) {
        TemplateProps props(load.source->props, *tree, catalog, load.context);
        try {
            load.component->Load(props);
        } catch (const std::exception& e) {
            Log::Error("Template " + name_ + ": " + load.context + " failed to load: " + e.what());
        }
    }
    return scene.Adopt(std::move(tree), parent);
}

GameObject* Template::Instantiate(Engine& engine, GameObject* parent) const {
    return Instantiate(engine.scene(), parent, engine.components(), &engine.assets());
}

}  // namespace engine
