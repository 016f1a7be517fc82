/*
 * Sets up the engine, the root canvas and the event system that the UI tests share, and carries
 * out their helpers. Tap and Drag feed the touch input and step the engine themselves, while Box,
 * Panel and HitNames run no frame.
 */
#include "ui/ui_fixture.h"

#include "engine/ui/raycast.h"

namespace uitest {
namespace {

engine::EngineConfig Config(const std::filesystem::path& assetsDir) {
    engine::EngineConfig config;
    config.fixedStep = UiTest::kStep;
    config.subSteps = false;  // these count frames, one step each
    config.assetsDir = assetsDir;
    config.assetWorkers = 0;
    return config;
}

}  // namespace

UiTest::UiTest(engine::Vec2 screen, const std::filesystem::path& assetsDir)
    : engine_(Config(assetsDir)) {
    engine_.device().SetScreenSize(screen);
    canvas_ = MakeCanvas("Canvas");
    events_ = engine_.scene().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
}

// Created without a parent, so each is a root canvas of its own.
engine::Canvas* UiTest::MakeCanvas(const std::string& name, int sortOrder) {
    engine::GameObject* object = engine_.scene().CreateObject(name);
    object->AddComponent<engine::RectTransform>();
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortOrder = sortOrder;
    return canvas;
}

void UiTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step();
}

engine::GameObject* UiTest::Box(const std::string& name, engine::GameObject* parent,
                                engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* object =
        engine_.scene().CreateObject(name, parent ? parent : canvas_->gameObject());
    auto* rect = object->AddComponent<engine::RectTransform>();
    // With the anchors together, sizeDelta is the whole size and the position is the offset
    // between lower-left corners: {100, 600} sized {400, 40} reaches {500, 640}.
    rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0.0f);
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return object;
}

engine::GameObject* UiTest::Panel(const std::string& name, engine::GameObject* parent,
                                  engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* object = Box(name, parent, position, size);
    object->AddComponent<engine::Image>();
    return object;
}

void UiTest::Tap(engine::Vec2 pixels, int finger) {
    engine_.input().Press(finger, pixels);
    // Press and release need separate frames, or the engine would not see the finger down in
    // between.
    engine_.Step();
    engine_.input().Release(finger, pixels);
    engine_.Step();
}

void UiTest::Drag(engine::Vec2 from, engine::Vec2 to, int steps, int finger) {
    engine_.input().Press(finger, from);
    engine_.Step();
    for (int i = 1; i <= steps; ++i) {
        // The last move lands on `to`: four steps from 0 to 100 give 25, 50, 75 and 100. A drag
        // takes steps + 2 frames.
        engine_.input().MoveTo(finger, from + (to - from) * (static_cast<float>(i) / steps));
        engine_.Step();
    }
    engine_.input().Release(finger, to);
    engine_.Step();
}

std::vector<std::string> UiTest::HitNames(engine::Vec2 pixels) {
    std::vector<std::string> names;
    for (const auto& hit : engine::RaycastAll(engine_.scene(), pixels))
        names.push_back(hit.object()->name());
    return names;
}

}  // namespace uitest
