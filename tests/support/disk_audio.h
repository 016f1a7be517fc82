#pragma once
// SDL's disk audio driver for one test: it writes what it plays (float stereo)
// to a file of this process, pacing itself like a device. The driver is
// chosen while this object lives.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class DiskAudio {
  public:
    explicit DiskAudio(const std::string& name)
        : file_(std::filesystem::temp_directory_path() /
                ("tempolane-" + name + "-" + std::to_string(getpid()) + ".raw")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    ~DiskAudio() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(file_);
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // The left channel of every frame written.
    std::vector<float> Left() const {
        return Read([](float left, float) { return left; });
    }
    // The louder channel of every frame written.
    std::vector<float> Louder() const {
        return Read(
            [](float left, float right) { return std::max(std::fabs(left), std::fabs(right)); });
    }

  private:
    template <class Pick>
    std::vector<float> Read(Pick pick) const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<float> all;
        float frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
            all.push_back(pick(frame[0], frame[1]));
        return all;
    }

    std::filesystem::path file_;
};

}  // namespace testsupport
