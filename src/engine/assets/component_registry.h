#pragma once
namespace engine {
class ComponentRegistry {};
}  // namespace engine
