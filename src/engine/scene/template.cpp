/*
 * Turns template text into a checked tree of plain nodes, and later builds live objects from that
 * tree. Parse runs Reader over the JSON and gives no template at the first fault; component fields
 * are the exception and stay raw JSON until Load. Instantiate goes in three steps: Build makes a
 * detached tree and queues a load for each component it creates, the queue is run, and Adopt puts
 * the tree into the scene. The order matters, because a Load may refer to an object anywhere in
 * the tree.
 */
#include "engine/scene/template.h"

#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {
namespace {

// Used to warn about unknown members. A member that Node learns to read must be listed here as
// well, or it is read and yet reported as ignored.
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
    // Keeps a reference, so the string must outlive the reader.
    explicit Reader(const std::string& name) : name_(name) {}

    // Fills `out` from one object and, through Children, from everything below it. False means
    // that a warning was logged and `out` may be half filled, so the caller must drop it.
    bool Node(const Json& json, const std::string& parentPath, int depth, TemplateNode& out) {
        if (!json.is_object())
            return Fail(parentPath, parentPath.empty() ? "the template must be a JSON object"
                                                       : "each child must be a JSON object");
        // The name is read first because later warnings give the object's path: a child "Head" of
        // "Note" is reported as "Note/Head". A fault in the name itself is reported against the
        // parent.
        auto name = json.find("name");
        std::optional<std::string> text = name == json.end() ? std::nullopt : ReadText(*name);
        if (!text) return Fail(parentPath, "every object needs a \"name\" text");
        out.name = std::move(*text);
        std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        for (const auto& [key, value] : json.items())
            if (!IsObjectMember(key)) Warn(path, "unknown member \"" + key + "\" is ignored");
        // The chain stops at the first reader that returns false, so of several mistyped members
        // one is reported. Absent members keep the defaults of TemplateNode.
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

    // A member read by `read` (one of the field reader's); absent leaves `out` as it is.
    template <class T, class ReadFn>
    bool Member(const Json& json, const char* key, const std::string& path, ReadFn read,
                std::string_view expected, T& out) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        // A member that is there but has the wrong type is a fault, not a reason to fall back on
        // the default. `out` is written only after the read succeeds.
        std::optional<T> value = read(*it);
        if (!value) return Mistyped(path, key, expected);
        out = *value;
        return true;
    }
    bool Text(const Json& json, const char* key, const std::string& path, std::string& out) {
        return Member(json, key, path, ReadText, "text", out);
    }
    bool Integer(const Json& json, const char* key, const std::string& path, int& out) {
        return Member(json, key, path, ReadInt, "a whole number that fits an int", out);
    }
    bool Flag(const Json& json, const char* key, const std::string& path, bool& out) {
        return Member(json, key, path, ReadBool, "true or false", out);
    }
    // Reads exactly `n` numbers. The result tells whether there was a fault and `present` whether
    // the member was there, so an absent member gives true with `out` untouched. With n = 3, [1,
    // 2] is refused.
    bool Numbers(const Json& json, const char* key, const std::string& path, size_t n,
                 std::vector<float>& out, bool& present) {
        auto it = json.find(key);
        present = it != json.end();
        if (!present) return true;
        std::string expected = "an array of " + std::to_string(n) + " numbers";
        if (!it->is_array() || it->size() != n) return Mistyped(path, key, expected);
        out.clear();
        for (const Json& item : *it) {
            std::optional<float> value = ReadFloat(item);
            if (!value) return Mistyped(path, key, expected);
            out.push_back(*value);
        }
        return true;
    }
    bool Vector(const Json& json, const char* key, const std::string& path, Vec3& out) {
        std::vector<float> v;
        bool present = false;
        if (!Numbers(json, key, path, 3, v, present)) return false;
        if (present) out = Vec3(v[0], v[1], v[2]);
        return true;
    }
    // Either form ends up in `out` as a quaternion; with neither, `out` keeps its value.
    bool Rotation(const Json& json, const std::string& path, Quat& out) {
        std::vector<float> euler, q;
        bool hasEuler = false, hasQuat = false;
        if (!Numbers(json, "rotation", path, 3, euler, hasEuler) ||
            !Numbers(json, "quaternion", path, 4, q, hasQuat))
            return false;
        if (hasEuler && hasQuat) return Fail(path, "give \"rotation\" or \"quaternion\", not both");
        if (hasEuler) out = FromEuler(Vec3(euler[0], euler[1], euler[2]));
        if (hasQuat) {
            // The JSON order is x, y, z, w, so [0, 0, 0, 1] becomes Quat(1, 0, 0, 0), which is no
            // rotation.
            Quat value(q[3], q[0], q[1], q[2]);  // glm takes w first
            float length = glm::length(value);
            // The negated comparison refuses a NaN length too, and an infinite length would spoil
            // the division. What passes is scaled to unit length: [0, 0, 0, 2] has length 2 and
            // ends with w = 1.
            if (!(length > 1e-6f) || !std::isfinite(length))
                return Mistyped(path, "quaternion", "a rotation of non-zero length");
            out = value / length;
        }
        return true;
    }
    // Type names are not looked up here, since parsing has no registry; an unknown one shows up in
    // Build.
    bool Components(const Json& json, const std::string& path,
                    std::vector<TemplateComponent>& out) {
        auto it = json.find("components");
        if (it == json.end()) return true;
        if (!it->is_array()) return Mistyped(path, "components", "an array of objects");
        for (const Json& entry : *it) {
            if (!entry.is_object()) return Mistyped(path, "components", "an array of objects");
            auto type = entry.find("type");
            std::optional<std::string> typeName =
                type == entry.end() ? std::nullopt : ReadText(*type);
            if (!typeName) return Fail(path, "every component needs a \"type\" text");
            // The entry is copied whole, "type" and "enabled" included, and its other fields are
            // left for the component's Load to interpret.
            TemplateComponent component{std::move(*typeName), true, entry};
            auto enabled = entry.find("enabled");
            // An absent member means enabled; an unreadable one leaves `on` empty and refuses the
            // template.
            std::optional<bool> on = enabled == entry.end() ? true : ReadBool(*enabled);
            if (!on)
                return Fail(path, "component \"" + component.type +
                                      "\": \"enabled\" must be true or false");
            component.enabled = *on;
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
            // A fault at any depth comes back through here as false, so it refuses the whole
            // template and not just that branch.
            if (!Node(entry, path, depth + 1, child)) return false;
            out.push_back(std::move(child));
        }
        return true;
    }

    const std::string& name_;
};

// A component that exists but has not read its fields yet. Both pointers are borrowed: the
// component belongs to the tree being built and `source` to the Template's nodes, so both must
// last until the queue has run.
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

// Makes the object for `node` with its subtree. An object's own components are queued before those
// of its children: for A with children B and C the loads run A, B, whatever is under B, then C.
// `path` serves the messages.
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
        // An unknown type costs just this component; the object, its other components and its
        // children are still built.
        if (!created) {
            Log::Warning("Template " + context.templateName + ": unknown component type \"" +
                         source.type + "\" on \"" + path +
                         "\" is skipped (register it in the ComponentRegistry)");
            continue;
        }
        created->SetEnabled(source.enabled);
        // The object takes ownership, and the pointer that AddComponent returns is kept for the
        // load.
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
    // On a fault the half-filled `root` is dropped. The temporary Reader, which refers to `name`,
    // is gone before the next line moves `name` away.
    if (!Reader(name).Node(*json, "", 0, root)) return nullptr;
    return std::make_shared<const Template>(std::move(name), std::move(root));
}

GameObject* Template::Instantiate(Scene& scene, GameObject* parent,
                                  const ComponentRegistry& registry, AssetResolver* assets) const {
    BuildContext context{scene, registry, name_, {}};
    std::unique_ptr<GameObject> tree = Build(context, root_, root_.name);
    for (const PendingLoad& load : context.pending) {
        // Gets the root of the whole tree, not the component's own object, so object paths in the
        // fields start at the root wherever the component sits.
        TemplateProps props(load.source->props, *tree, assets, load.context);
        // A component whose Load throws stays in the tree with whatever it had set by then, and
        // the remaining loads and Adopt still run. An exception not derived from std::exception
        // leaves this function, and `tree` then frees the detached objects.
        try {
            load.component->Load(props);
        } catch (const std::exception& e) {
            Log::Error("Template " + name_ + ": " + load.context + " failed to load: " + e.what());
        }
    }
    return scene.Adopt(std::move(tree), parent);
}

GameObject* Template::Instantiate(Scene& scene, GameObject* parent) const {
    const ComponentRegistry* registry = scene.Get<ComponentRegistry>();
    if (!registry) {
        Log::Error("Template " + name_ + ": the scene has no component registry");
        return nullptr;
    }
    // The asset resolver may be null here, unlike the registry: a missing one matters only to
    // components that read an asset field.
    return Instantiate(scene, parent, *registry, scene.Get<AssetResolver>());
}

}  // namespace engine
