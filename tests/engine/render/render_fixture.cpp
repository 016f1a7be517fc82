/*
 * Gives a test real PNG files on disk and turns them back into engine textures. WritePng stores
 * pixels in the TempFolder's own directory, and the loader from Textures maps an "Assets/" address
 * to a file there and passes it to DecodePng. The directory exists from the constructor to the
 * destructor.
 */
#include "render_fixture.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <atomic>

namespace rendertest {

TempFolder::TempFolder() {
    // The counter separates folders within one process and the process id separates processes
    // running at once.
    static std::atomic<int> counter{0};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "render";
    // Parameterised tests have a slash in their names, which would otherwise split the folder name
    // into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    path_ =
        std::filesystem::temp_directory_path() /
        ("tempolane-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The overload that takes an error code reports failure without throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::WritePng(const std::string& relative, int width, int height,
                                           const std::vector<uint8_t>& rgba) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    EXPECT_EQ(rgba.size(), static_cast<size_t>(width * height * 4));
    EXPECT_NE(stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4), 0);
    return file;
}

engine::TextureLoader TempFolder::Textures() const {
    // The path is captured by copy, so the loader does not depend on the TempFolder object, though
    // its files go when that is destroyed.
    return [root = path_](const std::string& address) -> std::shared_ptr<engine::Texture> {
        const std::string prefix = "Assets/";
        if (address.rfind(prefix, 0) != 0) return nullptr;
        return DecodePng(root / address.substr(prefix.size()), address);
    };
}

std::shared_ptr<engine::Texture> DecodePng(const std::filesystem::path& file, std::string name) {
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used.
    stbi_uc* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!data) return nullptr;
    auto texture = std::make_shared<engine::Texture>();
    texture->name = std::move(name);
    texture->width = width;
    texture->height = height;
    texture->pixels.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return texture;
}

}  // namespace rendertest
