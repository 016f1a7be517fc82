#pragma once
// The screens over the shipped level scene on the built asset catalog: the
// song and car lists loaded, the view manager with the shipped templates, the
// UI's event system and the sound manager, stepped at a fixed 1/120 s. Levels
// start through the level launcher as they do from the home screen.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/language_manager.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_fixture.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"

namespace screentest {

class ScreensTest : public leveltest::LevelTest {
  protected:
    ScreensTest() { Restart(); }

    void Started() override {
        tempolane::RegisterViewComponents(engine().components());
        LevelTest::Started();
        engine::GameObject* root = engine().scene().CreateObject("UIRoot");
        root->AddComponent<engine::Canvas>();
        engine::GameObject* manager = engine().scene().CreateObject("UIManager", root);
        auto* rect = manager->AddComponent<engine::RectTransform>();
        rect->anchorMin = engine::Vec2(0.0f);
        rect->anchorMax = engine::Vec2(1.0f);
        manager->AddComponent<tempolane::UIManager>();
        engine().scene().CreateObject("Services")->AddComponent<engine::EventSystem>();
        tempolane::BrisolSdk::Instance();
        bool texts = false;
        tempolane::LanguageManager::Instance().Init([&texts] { texts = true; });
        for (int i = 0; i < 20 && !texts; ++i) Settle(1);
    }

    tempolane::UIManager& ui() { return *tempolane::UIManager::instance(); }

    // Runs `seconds` of frames, delivering loads as they finish.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds / leveltest::kStep + 0.5f);
        for (int i = 0; i < frames; ++i) Settle(1);
    }

    // Shows the view and lets its template arrive and its motion end.
    template <class T>
    T& Open(std::function<void(T*)> action = nullptr) {
        ui().ShowUI<T>(std::move(action));
        Run(0.6f);
        T* view = ui().GetUI<T>();
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // The warnings and errors a capture holds, one a line, for a failure message.
    static std::string Complaints(const engine::LogCapture& log) {
        std::string out;
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Warning || line.level == engine::LogLevel::Error)
                out += line.text + "\n";
        return out;
    }

    static bool Shown(const engine::GameObject* object) {
        return object && object->activeInHierarchy();
    }
};

}  // namespace screentest
