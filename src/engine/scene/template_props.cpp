/*
 * Resolves fields whose text names something else, either an object of the template or an asset.
 * Object paths are searched from the root of the tree, which must be fully built by then. A name
 * that cannot be resolved gives a warning and an empty result.
 */
#include "engine/scene/template_props.h"

#include "engine/log/log.h"

namespace engine {

void TemplateProps::WarnNoComponent(std::string_view key) const {
    Log::Warning(context() + ": the object that \"" + std::string(key) +
                 "\" names has no component of the wanted type");
}

GameObject* TemplateProps::ObjectRef(std::string_view key) const {
    std::optional<std::string> path = fields_.Get<std::string>(key);
    return path ? ObjectAt(key, *path) : nullptr;
}

// A path that is not found leaves a null in its place, so callers must check each entry.
std::vector<GameObject*> TemplateProps::ObjectList(std::string_view key) const {
    std::vector<GameObject*> found;
    for (const std::string& path : fields_.TextList(key)) found.push_back(ObjectAt(key, path));
    return found;
}

GameObject* TemplateProps::ObjectAt(std::string_view key, const std::string& path) const {
    // An empty text names the root itself.
    if (path.empty()) return &root_;
    GameObject* found = root_.Find(path);
    if (!found)
        Log::Warning(context() + ": \"" + std::string(key) + "\" names \"" + path +
                     "\", but the template has no object at that path under \"" + root_.name() +
                     "\"");
    return found;
}

std::optional<std::string> TemplateProps::Address(std::string_view key) const {
    std::optional<std::string> address = fields_.Get<std::string>(key);
    // Checked after the read, so an absent field gives no warning.
    if (address && !assets_) {
        Log::Warning(context() + ": \"" + std::string(key) +
                     "\" names an asset, but the template was instantiated without an asset "
                     "service");
        return std::nullopt;
    }
    return address;
}

}  // namespace engine
