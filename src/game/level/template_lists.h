#pragma once
// Lists in a level template that the engine's template reader reads one at a
// time: object paths (from the template's root, as single references are) and
// texture addresses.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/texture.h"

namespace engine {
class Component;
class GameObject;
class TemplateProps;
}  // namespace engine

namespace tempolane::level {

// Null entries (with a warning) for paths that name nothing.
std::vector<engine::GameObject*> ObjectList(const engine::TemplateProps& props,
                                            std::string_view key, const engine::Component& self);
// Null entries for addresses that cannot be loaded (the catalog warns).
std::vector<std::shared_ptr<engine::Texture>> TextureList(const engine::TemplateProps& props,
                                                          std::string_view key,
                                                          const engine::Component& self);

}  // namespace tempolane::level
