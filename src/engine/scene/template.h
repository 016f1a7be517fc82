#pragma once
// A template: an object tree written as JSON, parsed once (on any thread) and
// instantiated any number of times on the main thread. Shape of one object
// (every member but "name" may be left out):
//   { "name": "Note", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or
//     "quaternion": [x, y, z, w], "scale": [x, y, z],
//     "components": [ { "type": "BoxCollider", "enabled": true, ...fields }, ... ],
//     "children": [ ...objects of the same shape... ] }

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/scene/asset_resolver.h"

namespace engine {

class ComponentRegistry;
class GameObject;
class Scene;

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    Json props;  // the whole member object; components read it through TemplateProps
};

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
    Vec3 scale{1.0f};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

class Template {
  public:
    // Deeper trees are refused, so hostile content cannot exhaust the stack.
    static constexpr int kMaxDepth = kMaxJsonDepth;

    // Null, with a warning naming `name` and the object at fault, for text that
    // is not JSON or does not have the shape above.
    static std::shared_ptr<const Template> Parse(std::string_view text, std::string name);

    // Builds the tree outside the scene, creates the components by type name
    // (an unknown one is skipped with a warning), calls Load on every component
    // once the whole tree exists (depth first, components in order), and only
    // then adds the tree under `parent`, so Awake and OnEnable see the fields.
    // Asset fields are resolved through `assets` (null: they stay empty, with a warning).
    GameObject* Instantiate(Scene& scene, GameObject* parent, const ComponentRegistry& registry,
                            AssetResolver* assets) const;
    // The same with the registry and asset resolver from the scene's services
    // (null when the scene has no registry).
    GameObject* Instantiate(Scene& scene, GameObject* parent = nullptr) const;
    // The same with the engine's scene, registry and asset catalog.
    template <class EngineT>
    GameObject* Instantiate(EngineT& engine, GameObject* parent = nullptr) const {
        return Instantiate(engine.scene(), parent, engine.components(), &engine.assets());
    }

    const std::string& name() const { return name_; }
    const TemplateNode& root() const { return root_; }

    Template(std::string name, TemplateNode root)
        : name_(std::move(name)), root_(std::move(root)) {}

  private:
    std::string name_;
    TemplateNode root_;
};

}  // namespace engine
