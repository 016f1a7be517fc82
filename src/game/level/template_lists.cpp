/*
 * Turns an address into a texture through the catalog reached from `self`.
 */
#include "game/level/template_lists.h"

#include "game/level/level_services.h"

namespace tempolane::level {

std::shared_ptr<engine::Texture> CatalogTexture::operator()(const std::string& address) const {
    return Catalog(self).TextureNow(address);
}

}  // namespace tempolane::level
