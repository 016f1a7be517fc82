// The level as the software renderer draws it, in each of the four level
// colours at 540x960 and at 1080x1920: a note, a trap and a gate placed down the road must each
// stand out from the road around them. Set TEMPOLANE_LOOK_SHOTS to a folder to
// keep the frames (the README's pictures are made this way).

#include <gtest/gtest.h>

#if TEMPOLANE_HAS_GLES && TEMPOLANE_HAS_SDL

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "app/level_session.h"
#include "app/png_file.h"
#include "core/global.h"
#include "engine/gles/gles_device.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/sdl/sdl_window.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/note.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "support/virtual_display.h"

namespace {

// Relative luminance contrast, (lighter + 0.05) / (darker + 0.05), as for
// graphics on screen; 3:1 is the usual floor for shapes a player must see.
constexpr double kMinContrast = 3.0;

double Linear(uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    // Mean relative luminance of a square of pixels around (x, y).
    double Luminance(int x, int y, int half) const {
        double sum = 0;
        int count = 0;
        for (int py = std::max(0, y - half); py <= std::min(height - 1, y + half); ++py) {
            for (int px = std::max(0, x - half); px <= std::min(width - 1, x + half); ++px) {
                const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
                sum += 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]);
                ++count;
            }
        }
        return count ? sum / count : 0;
    }
};

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct WindowSize {
    int width, height;
};

class LookContrast : public ::testing::TestWithParam<WindowSize> {
  protected:
    void SetUp() override {
        if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "no Xvfb to draw in";
        window_ = WindowOf(GetParam());
        if (!window_) GTEST_SKIP() << "no SDL window with an OpenGL ES 3 context";
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = 1.0f / 60.0f;
        config.renderDevice = engine::CreateGlesDevice(window_->drawableSize());
        ASSERT_NE(config.renderDevice, nullptr);
        auto opened = tempolane::LevelSession::Open(std::move(config), {.song = 1, .car = 8});
        ASSERT_NE(opened.session, nullptr) << opened.error;
        session_ = std::move(opened.session);
        Start();
    }

    void Start() {
        engine::Engine& engine = session_->engine();
        engine.input().Press(0, {270.0f, 480.0f});
        session_->Step();
        engine.input().Release(0, {270.0f, 480.0f});
        for (int i = 0; i < 600 && !tempolane::Global::Instance().isGaming; ++i) session_->Step();
        ASSERT_TRUE(tempolane::Global::Instance().isGaming);
    }

    tempolane::GameManager& level() { return *session_->level(); }

    // A copy of a road-object template in the level's rows, `ahead` units in
    // front of the car, in colour `colour`.
    engine::GameObject* Place(const char* name, float x, float ahead, int colour) {
        tempolane::NoteManager& notes = *level().noteMgr;
        engine::GameObject* original = notes.GetPrefab(name);
        engine::GameObject* rows = notes.parent.get();
        engine::GameObject* placed = session_->engine().scene().Instantiate(*original, rows);
        const float z = level().player->transform().position().z + ahead;
        placed->transform().SetPosition({x, 0.0f, z});
        placed->SetActive(true);
        if (auto* note = placed->GetComponent<tempolane::Note>()) note->SetColor(colour);
        return placed;
    }

    // Where a world point lands on the frame (rows top to bottom).
    std::pair<int, int> OnScreen(engine::Vec3 world, const Frame& frame) {
        engine::Camera* camera = level().player->cameraNode->GetComponent<engine::Camera>();
        const float aspect = static_cast<float>(frame.width) / static_cast<float>(frame.height);
        glm::vec4 clip = camera->projectionMatrix(aspect) * camera->worldToCameraMatrix() *
                         glm::vec4(world, 1.0f);
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * frame.width;
        const float y = (0.5f - clip.y / clip.w * 0.5f) * frame.height;
        return {static_cast<int>(x), static_cast<int>(y)};
    }

    Frame Draw() {
        session_->Step();
        Frame frame;
        EXPECT_TRUE(
            session_->engine().renderer().ReadPixels(frame.rgba, frame.width, frame.height));
        return frame;
    }

    // One window a size for the whole process: closing SDL's video would unload
    // the GL driver, and the leak checker could then not name its leftovers.
    static engine::Window* WindowOf(WindowSize size) {
        using Windows = std::map<std::pair<int, int>, std::unique_ptr<engine::Window>>;
        static Windows* windows = new Windows();
        auto& window = (*windows)[{size.width, size.height}];
        if (!window)
            window = engine::OpenSdlWindow(
                {.width = size.width, .height = size.height, .vsync = false, .hidden = true});
        return window.get();
    }

    engine::Window* window_ = nullptr;
    std::unique_ptr<tempolane::LevelSession> session_;
};

TEST_P(LookContrast, NotesTrapsAndGatesStandOutFromTheRoadInEveryColour) {
    const char* keep = std::getenv("TEMPOLANE_LOOK_SHOTS");
    for (int colour = 0; colour < 4; ++colour) {
        tempolane::command::Send(tempolane::Command::ChangeColor, colour);
        // Let the colour-change flash fade and the sweep run ahead.
        for (int i = 0; i < 90; ++i) session_->Step();
        engine::GameObject* note = Place("Note", -1.5f, 22.0f, colour);
        engine::GameObject* trap = Place("Obstacle", 1.5f, 22.0f, colour);
        engine::GameObject* gate = Place("Change", 0.0f, 40.0f, colour);
        Frame frame = Draw();
        ASSERT_GT(frame.width, 0);
        if (keep) {
            std::string reason;
            tempolane::WritePng(std::string(keep) + "/level_" + std::to_string(frame.width) +
                                    "_colour_" + std::to_string(colour) + ".png",
                                frame.rgba, frame.width, frame.height, reason);
        }
        const float z = note->transform().position().z;
        auto [roadX, roadY] = OnScreen({0.0f, 0.0f, z - 3.0f}, frame);
        const int scale = std::max(1, frame.width / 540);  // sample the same share of the frame
        const double road = frame.Luminance(roadX, roadY, 3 * scale);
        struct Probe {
            const char* what;
            engine::Vec3 at;
        };
        const Probe probes[] = {{"note", note->transform().position() + engine::Vec3(0, 0.65f, 0)},
                                {"trap", trap->transform().position() + engine::Vec3(0, 0.45f, 0)},
                                {"gate", gate->transform().position() + engine::Vec3(0, 2.8f, 0)}};
        for (const Probe& probe : probes) {
            auto [x, y] = OnScreen(probe.at, frame);
            const double contrast = Contrast(frame.Luminance(x, y, 2 * scale), road);
            EXPECT_GE(contrast, kMinContrast) << probe.what << " in colour " << colour;
            std::printf("%dx%d, colour %d: %s contrast %.2f against the road\n", frame.width,
                        frame.height, colour, probe.what, contrast);
        }
        for (engine::GameObject* placed : {note, trap, gate}) engine::Destroy(placed);
        session_->Step();
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, LookContrast,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace

#endif
