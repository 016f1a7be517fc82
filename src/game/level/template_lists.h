#pragma once
// Texture lists in a level template: each entry a catalog address, made into
// its texture while the template loads (see FieldVisitor::List).

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace engine {
class Component;
}  // namespace engine

namespace tempolane::level {

// The texture at an address, now; null for one that cannot be loaded (the catalog warns).
struct CatalogTexture {
    const engine::Component& self;
    std::shared_ptr<engine::Texture> operator()(const std::string& address) const;
};

}  // namespace tempolane::level
