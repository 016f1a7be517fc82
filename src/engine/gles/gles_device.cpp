#include "engine/gles/gles_device.h"

#include "engine/log/log.h"

namespace engine {

std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize) {
    Log::Warning("Render: the OpenGL ES 3 device is not built yet");
    return nullptr;
}

}  // namespace engine
