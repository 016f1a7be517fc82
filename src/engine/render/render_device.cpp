/*
 * Keeps a device's screen size to one with area, so aspect() has no zero height to divide by.
 */
#include "engine/render/render_device.h"

#include <string>

#include "engine/log/log.h"

namespace engine {

void RenderDevice::Resize(ScreenSize size) {
    if (size.width <= 0 || size.height <= 0) {
        Log::Warning("Render: screen size " + std::to_string(size.width) + "x" +
                     std::to_string(size.height) + " has no area; keeping " +
                     std::to_string(size_.width) + "x" + std::to_string(size_.height));
        return;
    }
    // An unchanged size stops here; otherwise size_ is stored first, so OnResize already reads the
    // new size.
    if (size == size_) return;
    size_ = size;
    OnResize();
}

}  // namespace engine
