#pragma once
#include <filesystem>
namespace engine {
class Preferences {
public:
    explicit Preferences(std::filesystem::path file) : file_(file) {}
private:
    std::filesystem::path file_;
};
}  // namespace engine
