#pragma once
// Build-time checks of the art: every texture is a power of two on both
// sides, every texture and mesh address in a template names a file, mesh
// files are whole, and each car template has the structure and the collider
// the level needs.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tempolane::content {

// Width and height from a PNG's header; {0, 0} when it is not a PNG.
std::pair<int, int> PngSize(const std::string& bytes);

// Problems with the mesh file's text (empty when it is whole).
std::vector<std::string> MeshFileProblems(const std::string& text);

// Problems with a car template (empty when it fits the level).
std::vector<std::string> CarPrefabProblems(const nlohmann::json& prefab);

// Every "Assets/..." texture (.png) and mesh (.json) address in every template
// (*.prefab) under the roots resolves to a file under one of them, textures are
// powers of two and meshes whole. Problems name the template and the address.
std::vector<std::string> ReferenceProblems(const std::vector<std::filesystem::path>& roots);

}  // namespace tempolane::content
