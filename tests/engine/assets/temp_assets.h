#pragma once
// A fresh asset folder for one test, under the system temp folder, with
// helpers that write text and real PNG files into it. Removed on destruction.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assettest {

class TempAssets {
  public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // The folder that "Assets/" names; its parent holds files outside the catalog.
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& outside() const { return base_; }

    // `relative` is below the root ("Config/MusicList.json"); folders are made as needed.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;
    // A PNG of `channels` (3 or 4) bytes a pixel, rows top to bottom.
    std::filesystem::path WritePng(const std::string& relative, int width, int height, int channels,
                                   const std::vector<uint8_t>& pixels) const;

  private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};

}  // namespace assettest
