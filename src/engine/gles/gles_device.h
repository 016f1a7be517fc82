#pragma once
// The OpenGL ES 3 render device: draws a RenderFrame into the current
// context's default framebuffer. Needs a current GLES 3 context (a window's);
// the caller presents the frame afterwards.

#include <memory>

#include "engine/render/render_device.h"

namespace engine {

// Null, with one log line, when the current context is not OpenGL ES 3 or
// the device's setup fails.
std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable);

}  // namespace engine
