#pragma once
namespace engine {
struct RenderSettings {};
}  // namespace engine
