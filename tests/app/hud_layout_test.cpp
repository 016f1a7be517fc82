// The HUD of a running level, laid out by the shipped template at the window
// shapes desktop players use: every element lies inside the window, in the
// centred 9:16 column, and none covers another, with a five-digit score, a
// three-digit coin count, three hearts and the combo badge all showing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/level_session.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/player.h"
#include "core/global.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_view.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// The score's last digit and the coin icon stay this far apart (canvas units): more
// than a digit's width, so the two never read as one.
constexpr float kScoreToCoinGap = 36.0f;

struct Element {
    std::string name;
    engine::Rect pixels;
};

engine::Rect ToPixels(const engine::GameObject& object, engine::Rect units) {
    const float scale = engine::RootCanvasOf(object)->scaleFactor();
    return {units.x * scale, units.y * scale, units.width * scale, units.height * scale};
}

engine::Rect Box(const engine::GameObject& object) {
    return ToPixels(object, engine::SpaceOf(object).Bounds());
}

// What a left-aligned text draws: its box cut to the width of its letters.
engine::Rect DrawnText(const engine::Text& text) {
    engine::Rect units = engine::SpaceOf(*text.gameObject()).Bounds();
    units.width = std::min(units.width, text.preferredWidth());
    return ToPixels(*text.gameObject(), units);
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() &&
           b.yMin() < a.yMax();
}

std::string Describe(const Element& e) {
    return e.name + " [" + std::to_string(e.pixels.xMin()) + ".." +
           std::to_string(e.pixels.xMax()) + "] x [" + std::to_string(e.pixels.yMin()) + ".." +
           std::to_string(e.pixels.yMax()) + "]";
}

TEST(HudLayout, EveryElementIsInsideTheWindowsColumnAndNoneCoversAnother) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1920, 1080}, {1080, 1920}, {1200, 800},
                            {900, 900},   {540, 960},   {600, 1400}};
    for (const Shape& shape : shapes) {
        const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        SCOPED_TRACE(what);
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        auto opened = tempolane::LevelSession::Open(
            std::move(config), {1, 1, true}, [&shape](engine::Engine& engine) {
                engine.device().SetScreenSize(
                    {static_cast<float>(shape.width), static_cast<float>(shape.height)});
            });
        ASSERT_TRUE(opened.session) << opened.error;
        tempolane::LevelSession& session = *opened.session;
        auto ready = [&session] {
            const tempolane::GameManager* level = session.level();
            return level && level->player && level->player->CurrentCar() &&
                   tempolane::Global::Instance().isNewGame;
        };
        for (int i = 0; i < 600 && !ready(); ++i) session.Step();
        tempolane::command::Send(tempolane::Command::GameStart);
        for (int i = 0; i < 600 && session.level()->startTime < 1.0f; ++i) session.Step();
        ASSERT_GE(session.level()->startTime, 1.0f) << "the level runs";
        auto* view = tempolane::UIManager::instance()->GetUI<tempolane::GameView>();
        ASSERT_NE(view, nullptr);
        view->SetScore(99999);
        view->SetCoin(999);
        view->SetHeart(3);
        view->SetCombo(25);
        for (int i = 0; i < 20; ++i) session.Step();  // the badge has popped to full size

        std::vector<Element> elements{
            {"pause button", Box(*view->pauseBtn)},
            {"progress bar", Box(*view->progress->gameObject())},
            {"score", DrawnText(*view->scoreText)},
            {"coin icon", Box(*view->coin->gameObject()->parent()->Find("Icon"))},
            {"coin count", DrawnText(*view->coin)},
            {"combo badge", Box(*view->comboNode)},
        };
        for (size_t i = 0; i < view->hearts.size(); ++i)
            elements.push_back({"heart " + std::to_string(i), Box(*view->hearts[i])});
        ASSERT_EQ(elements.size(), 9u) << "three hearts shown";

        // The column: the reference canvas fitted to the window, centred, the window's height.
        const float columnWidth =
            std::min(static_cast<float>(shape.width), shape.height * 720.0f / 1280.0f);
        const float columnLeft = (shape.width - columnWidth) / 2.0f;
        for (const Element& e : elements) {
            EXPECT_GE(e.pixels.xMin(), columnLeft - 0.5f) << Describe(e);
            EXPECT_LE(e.pixels.xMax(), columnLeft + columnWidth + 0.5f) << Describe(e);
            EXPECT_GE(e.pixels.yMin(), -0.5f) << Describe(e);
            EXPECT_LE(e.pixels.yMax(), shape.height + 0.5f) << Describe(e);
        }
        for (size_t i = 0; i < elements.size(); ++i)
            for (size_t j = i + 1; j < elements.size(); ++j)
                EXPECT_FALSE(Overlap(elements[i].pixels, elements[j].pixels))
                    << Describe(elements[i]) << " and " << Describe(elements[j]);

        const float unitsPerPixel = 1.0f / engine::RootCanvasOf(*view->gameObject())->scaleFactor();
        const float gap = (elements[3].pixels.xMin() - elements[2].pixels.xMax()) * unitsPerPixel;
        EXPECT_GE(gap, kScoreToCoinGap) << "a five-digit score keeps clear of the coin icon";
    }
}

}  // namespace
