/*
 * Turns a template's string lists into objects or textures. Both functions give one result per
 * listed string, in order, so a caller may treat positions as meaningful but has to handle null
 * entries.
 */
#include "game/level/template_lists.h"

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_props.h"
#include "game/level/level_services.h"

namespace tempolane::level {

namespace {

// While a template loads, its tree is built but not yet placed: its top is the root.
engine::GameObject& TemplateRoot(const engine::Component& self) {
    // Climbs until an object has no parent, so paths resolve from the top whatever the component's
    // depth.
    engine::GameObject* object = self.gameObject();
    while (object->parent()) object = object->parent();
    return *object;
}

}  // namespace

std::vector<engine::GameObject*> ObjectList(const engine::TemplateProps& props,
                                            std::string_view key, const engine::Component& self) {
    std::vector<engine::GameObject*> out;
    for (const std::string& path : props.StringList(key)) {
        engine::GameObject& root = TemplateRoot(self);
        // An empty path names the root itself.
        engine::GameObject* found = path.empty() ? &root : root.Find(path);
        if (!found)
            engine::Log::Warning("template list \"" + std::string(key) + "\" names \"" + path +
                                 "\", which is not under \"" + root.name() + "\"");
        // Pushed even when null; skipping it would shift later entries against the list in the
        // template.
        out.push_back(found);
    }
    return out;
}

std::vector<std::shared_ptr<engine::Texture>> TextureList(const engine::TemplateProps& props,
                                                          std::string_view key,
                                                          const engine::Component& self) {
    std::vector<std::shared_ptr<engine::Texture>> out;
    // Textures are fetched during this call, not through a callback, so the list is complete on
    // return.
    for (const std::string& address : props.StringList(key))
        out.push_back(Catalog(self).TextureNow(address));
    return out;
}

}  // namespace tempolane::level
