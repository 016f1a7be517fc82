// `tempolane --screenshot` under a private X display with Mesa's software
// driver: the picture a player sees mid-level, and the frame log of the run.
// The real binary runs as a child, with the leak checker's exceptions for what
// SDL's X11 video and Mesa keep until the process ends.

#if defined(TEMPOLANE_HAS_SDL) && defined(TEMPOLANE_HAS_GLES)

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    std::array<int, 3> At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The share of pixels in the box (fractions of the picture) that `test` accepts.
    template <typename Test>
    double Share(double x0, double y0, double x1, double y1, Test test) const {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                ++all;
                hits += test(At(x, y)) ? 1 : 0;
            }
        return all ? static_cast<double>(hits) / all : 0.0;
    }
    // The mean colour of the box.
    std::array<int, 3> Mean(double x0, double y0, double x1, double y1) const {
        std::array<long, 3> sum{};
        long all = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const std::array<int, 3> c = At(x, y);
                for (int i = 0; i < 3; ++i) sum[i] += c[i];
                ++all;
            }
        if (!all) return {0, 0, 0};
        return {static_cast<int>(sum[0] / all), static_cast<int>(sum[1] / all),
                static_cast<int>(sum[2] / all)};
    }
};

Picture Load(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 4);
    if (!data) return picture;
    picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
}

int Brightness(const std::array<int, 3>& c) {
    return (c[0] + c[1] + c[2]) / 3;
}

// The colour's direction: each channel over the brightest, so a shade of a
// colour (the fog colour darkened on the road) matches the colour itself.
bool SameHue(const std::array<int, 3>& c, const std::array<int, 3>& of, double tolerance) {
    const double cm = std::max({c[0], c[1], c[2], 1}), om = std::max({of[0], of[1], of[2], 1});
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i] / cm - of[i] / om) > tolerance) return false;
    return true;
}

// Runs tempolane --screenshot (song 1, six seconds in, autoplay) with the
// extra arguments, into `dir`; false with the command when it failed.
::testing::AssertionResult Shoot(const testsupport::TempDir& dir, const std::string& extra) {
    const std::filesystem::path leaks =
        dir.Write("lsan.supp",
                  "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\n");
    const std::string command =
        "LSAN_OPTIONS=suppressions=" + leaks.string() + " " TEMPOLANE_BINARY " --screenshot " +
        (dir.path() / "level.png").string() + " --at 6 --autoplay --song 1 --data-dir " +
        (dir.path() / "data").string() + " " + extra + " > " + (dir.path() / "run.log").string() +
        " 2>&1";
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
}

TEST(Screenshot, MidLevelShowsTheRoadInTheLevelsFogColourUnderTheSkyTheCarAndTheScore) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    testsupport::TempDir dir;
    const std::filesystem::path frames = dir.path() / "frames.log";
    ASSERT_TRUE(Shoot(dir, "--fps-log " + frames.string()));

    Picture shot = Load(dir.path() / "level.png");
    ASSERT_EQ(shot.width, 540) << "portrait 9:16 by default";
    ASSERT_EQ(shot.height, 960);
    // Song 1 starts in the first level colour, whose fog is #4A8AD6. Near the
    // car the road is a dark shade of it, crossed by its lane lines; far ahead
    // it fades into the fog, and the sky above the skyline is lit in it too.
    const std::array<int, 3> fog{0x4A, 0x8A, 0xD6};
    auto road = [&fog](const std::array<int, 3>& c) {
        return SameHue(c, fog, 0.2) && Brightness(c) < 90;
    };
    // Beside the car's trails, the bottom of the picture is road.
    EXPECT_GT(shot.Share(0.0, 0.86, 0.3, 1.0, road), 0.7) << "the road fills the bottom left";
    EXPECT_GT(shot.Share(0.7, 0.86, 1.0, 1.0, road), 0.7) << "the road fills the bottom right";
    const std::array<int, 3> near = shot.Mean(0.0, 0.86, 0.3, 1.0);
    const std::array<int, 3> far = shot.Mean(0.55, 0.395, 0.65, 0.41);
    EXPECT_TRUE(SameHue(far, fog, 0.2) && Brightness(far) > 1.5 * Brightness(near))
        << "the road ahead fades into the fog: " << far[0] << "," << far[1] << "," << far[2];
    auto sky = [&fog](const std::array<int, 3>& c) {
        return SameHue(c, fog, 0.2) && Brightness(c) > 60;
    };
    // The skyline's towers keep their own darker shade against it, as the fog thins with height.
    EXPECT_GT(shot.Share(0.0, 0.37, 1.0, 0.42, sky), 0.9) << "the sky is above the road";
    auto light = [](const std::array<int, 3>& c) { return Brightness(c) > 150; };
    // The car steers across the road: it is in some fifth of the width, low down.
    double car = 0;
    for (double x = 0.0; x <= 0.8; x += 0.05)
        car = std::max(car, shot.Share(x, 0.66, x + 0.2, 0.72, light));
    EXPECT_GT(car, 0.25) << "the car, low on the road";
    EXPECT_LT(shot.Share(0.3, 0.5, 0.7, 0.62, light), 0.2) << "the road ahead is clear of it";
    // The score sits left of centre under the progress bar, in white.
    auto textColour = [](const std::array<int, 3>& c) {
        return c[0] > 235 && c[1] > 235 && c[2] > 235;
    };
    EXPECT_GT(shot.Share(0.19, 0.06, 0.5, 0.11, textColour), 0.02) << "the score text is drawn";

    std::ifstream log(frames);
    std::string line;
    const std::regex shape(
        R"(frame_ms=[0-9.]+ logic_ms=-?[0-9.]+ render_ms=[0-9.]+ present_ms=[0-9.]+ draw_calls=(\d+))");
    int lines = 0, drawn = 0;
    while (std::getline(log, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        ++lines;
        drawn += std::stoi(m[1]) > 0 ? 1 : 0;
    }
    EXPECT_GT(lines, 6 * 120) << "a line for every frame up to six seconds of the level";
    EXPECT_EQ(drawn, lines) << "every frame drew something";
}

struct WindowShape {
    int width, height;
};

class ScreenshotShape : public ::testing::TestWithParam<WindowShape> {};

// The outermost glowing edge lines of a row below the skyline: bright, bluish
// pixels with the dark road surface just inside them. Speed streaks and tower
// outlines over the fog have no road beside them, so they are not taken.
struct RoadEdges {
    int left = -1, right = -1;
};
RoadEdges EdgesOnRow(const Picture& shot, int y) {
    const int reach = std::max(8, shot.width / 40);
    auto glow = [&](int x) {
        const std::array<int, 3> c = shot.At(x, y);
        return Brightness(c) >= 170 && c[2] >= c[0];
    };
    auto roadWithin = [&](int x, int step) {
        for (int k = 1; k < reach; ++k) {
            const int at = x + k * step;
            if (at >= 0 && at < shot.width && Brightness(shot.At(at, y)) < 90) return true;
        }
        return false;
    };
    RoadEdges edges;
    for (int x = 0; x < shot.width && edges.left < 0; ++x)
        if (glow(x) && roadWithin(x, +1)) edges.left = x;
    for (int x = shot.width - 1; x >= 0 && edges.right < 0; --x)
        if (glow(x) && roadWithin(x, -1)) edges.right = x;
    return edges;
}

// Every window shape: the picture has the window's size, the HUD is drawn in the
// centred 9:16 column, and the road ahead is whole, its two edges on screen
// either side of the middle. (Where each HUD element lies is the layout test's.)
TEST_P(ScreenshotShape, TheWindowsShapeKeepsTheHudInItsColumnAndTheRoadWholeAndCentred) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    const WindowShape window = GetParam();
    testsupport::TempDir dir;
    ASSERT_TRUE(Shoot(dir, "--fps 30 --window " + std::to_string(window.width) + "x" +
                               std::to_string(window.height)));
    Picture shot = Load(dir.path() / "level.png");
    ASSERT_EQ(shot.width, window.width);
    ASSERT_EQ(shot.height, window.height);

    const double column = std::min(1.0, window.height * 9.0 / 16.0 / window.width);
    const double left = (1.0 - column) / 2.0;
    auto textColour = [](const std::array<int, 3>& c) {
        return c[0] > 235 && c[1] > 235 && c[2] > 235;
    };
    const double top = 1280.0 / 720.0 * column * window.width / window.height;  // column/window
    // The score: left of the column's middle, just under the progress bar.
    EXPECT_GT(shot.Share(left + 0.19 * column, 0.06 * top, left + 0.5 * column, 0.11 * top,
                         textColour),
              0.02)
        << "the score is drawn in the column";
    EXPECT_LT(shot.Share(0.0, 0.0, left * 0.9, 0.2, textColour), 0.001)
        << "no HUD text left of the column";

    int found = 0;
    for (double row = 0.52; row < 0.59; row += 0.02) {
        const RoadEdges edges = EdgesOnRow(shot, static_cast<int>(row * window.height));
        SCOPED_TRACE(row);
        if (edges.left < 0) continue;
        ++found;
        EXPECT_GT(edges.left, 0.01 * window.width) << "the left edge is on screen";
        EXPECT_LT(edges.right, 0.99 * window.width) << "the right edge is on screen";
        const double middle = (edges.left + edges.right) / 2.0 / window.width;
        EXPECT_NEAR(middle, 0.5, 0.15) << "the road runs up the middle";
        EXPECT_GT(edges.right - edges.left, 0.1 * column * window.width) << "both edges, apart";
    }
    EXPECT_GE(found, 4) << "the road's edges glow below the skyline";
}

INSTANTIATE_TEST_SUITE_P(DesktopWindows, ScreenshotShape,
                         ::testing::Values(WindowShape{1920, 1080}, WindowShape{1080, 1920},
                                           WindowShape{1200, 800}, WindowShape{900, 900}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace

#endif
