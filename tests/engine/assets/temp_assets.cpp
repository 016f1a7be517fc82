/*
 * Gives each object a folder of its own with the asset root one level inside it, so that tests can
 * also put files just outside the root, and deletes the whole tree with the object.
 */
#include "assets/temp_assets.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>

namespace assettest {
namespace fs = std::filesystem;

TempAssets::TempAssets() {
    static std::atomic<int> counter{0};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string label = test ? std::string(test->name()) : "assets";
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    // The process id separates test programs running at the same time, and the counter separates
    // objects within one of them.
    base_ = fs::temp_directory_path() / ("tempolane-assets-" + std::to_string(getpid()) + "-" +
                                         std::to_string(counter++) + "-" + label);
    // Process ids get reused, so a run that was killed may have left a folder of this name.
    fs::remove_all(base_);
    root_ = base_ / "assets";
    fs::create_directories(root_);
}

TempAssets::~TempAssets() {
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
}

fs::path TempAssets::Write(const std::string& relative, std::string_view bytes) const {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path TempAssets::WritePng(const std::string& relative, int width, int height, int channels,
                              const std::vector<uint8_t>& pixels) const {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    EXPECT_EQ(pixels.size(), static_cast<size_t>(width * height * channels));
    EXPECT_NE(
        stbi_write_png(file.c_str(), width, height, channels, pixels.data(), width * channels), 0)
        << "could not write " << file;
    return file;
}

}  // namespace assettest
