/*
 * Makes and animates the one toast overlay of a game run. GetToast returns the overlay registered
 * in the game context; failing that it instantiates a template, hides the result and registers it.
 * Show only sets state, and Update then turns PlayingTime into scale and alpha frame by frame
 * until it calls Hide. The widgets are looked up once, in Init, and their references are tested at
 * each use, so a template without them loses its visuals but keeps its timing.
 */
#include "platform/toast/brisol_sdk_toast.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/game_context.h"
#include "engine/assets/asset_catalog.h"
#include "engine/scene/scene.h"
#include "engine/log/log.h"
#include "engine/scene/template.h"

namespace tempolane {
namespace {

constexpr const char* kObjectName = "BrisolSdkToast";

// Per game run: set once neither template could be made, so that every later
// toast does not read the disk and warn again.
struct ToastOverlayState {
    bool unavailable = false;
};

// Read now, not through a load: a toast must show on the frame it is asked for.
BrisolSdkToast* MakeOverlay(engine::Scene& scene, const char* address) {
    auto prefab = scene.Get<engine::AssetCatalog>()->TemplateNow(address);
    if (!prefab) return nullptr;
    engine::GameObject* object = prefab->Instantiate(scene);
    if (!object) return nullptr;
    object->SetName(kObjectName);
    scene.KeepAcrossLoads(object);
    auto* toast = object->AddComponent<BrisolSdkToast>();
    toast->Init();
    // The template may come with any opacity; hiding it here keeps it off the screen until the
    // first Show.
    toast->Hide();
    return toast;
}

}  // namespace

BrisolSdkToast* BrisolSdkToast::GetToast(engine::Scene& scene) {
    auto& context = GameContext::Current();
    if (auto* toast = context.Registered<BrisolSdkToast>()) return toast;
    auto& state = context.Get<ToastOverlayState>();
    if (state.unavailable) return nullptr;
    if (auto* toast = MakeOverlay(scene, kCustomTemplate)) {
        context.Register(toast);
        return toast;
    }
    engine::Log::Warning(std::string("##brisol sdk:toast template ") + kCustomTemplate +
                         " is missing; using " + kFallbackTemplate);
    auto* fallback = MakeOverlay(scene, kFallbackTemplate);
    if (!fallback) {
        engine::Log::Error(std::string("##brisol sdk:no toast template (") + kCustomTemplate +
                           ", " + kFallbackTemplate + "); toasts go to the log only");
        state.unavailable = true;
        return nullptr;
    }
    context.Register(fallback);
    // A Show that the caller makes right after this replaces the notice, since the overlay holds
    // one text at a time.
    fallback->Show(kMissingNotice, false, kDefaultDuration);
    return fallback;
}

void BrisolSdkToast::Init() {
    engine::GameObject* root = gameObject();
    group = root->GetComponent<engine::AlphaGroup>();
    // The fade and the touch blocking both go through the group, so a template without one is
    // given one.
    if (!group) group = root->AddComponent<engine::AlphaGroup>();
    RectToast = root->Find("Toast");
    engine::GameObject* text = root->Find("Toast/Img/TxtContent");
    TxtContent = text ? text->GetComponent<engine::Text>() : nullptr;
    if (!RectToast || !TxtContent)
        engine::Log::Warning(
            "##brisol sdk:the toast template lacks \"Toast\" or a Text at "
            "\"Toast/Img/TxtContent\"; its toasts show no text");
}

int BrisolSdkToast::Show(const std::string& text, bool blocksRaycasts, float duration) {
    // Counts up on each call, so the first toast of an overlay is number 1. Hide leaves the count
    // alone.
    ++ToastInstanceID;
    if (auto* content = TxtContent.get()) content->SetText(text);
    Duration = CheckedDuration(duration);
    IsShow = true;
    PlayingTime = 0.0f;
    if (auto* g = group.get()) g->blocksRaycasts = blocksRaycasts;
    return ToastInstanceID;
}

float BrisolSdkToast::CheckedDuration(float duration) {
    // A toast that never ends would stay on screen, and block touches, for good.
    if (std::isfinite(duration) && duration > 0.0f) return duration;
    std::ostringstream line;
    line << "##brisol sdk:toast duration " << duration
         << " is not a positive number of seconds; using " << kDefaultDuration;
    engine::Log::Warning(line.str());
    return kDefaultDuration;
}

void BrisolSdkToast::Hide() {
    if (auto* g = group.get()) {
        g->SetAlpha(0.0f);
        g->blocksRaycasts = false;
    }
    IsShow = false;
}

void BrisolSdkToast::Update(float dt) {
    if (!IsShow) return;
    const float t = PlayingTime + dt;
    PlayingTime = t;
    auto* g = group.get();
    float alpha = 1.0f;
    // With a Duration of 1 s, scale and alpha rise together until 0.15 s, stay at 1 until 1.15 s,
    // and alpha falls to 0 at 1.65 s. For example, t = 0.075 gives 0.5 for both, and t = 1.4 gives
    // alpha 1 - 0.25 / 0.5 = 0.5.
    if (t < FADE_TIME) {
        float k = std::clamp(t / FADE_TIME, 0.0f, 1.0f);
        SetScale(k);
        alpha = k;
    } else if (t < Duration + FADE_TIME) {
        // From the end of the scale-in on (its last instant included) the toast is whole.
        SetScale(1.0f);
    } else {
        alpha = 1.0f - std::clamp((t - (Duration + FADE_TIME)) / FADE_HIDE_TIME, 0.0f, 1.0f);
    }
    if (g) g->SetAlpha(alpha);
    // Alpha is already 0 here. Hide is still needed to end the touch blocking, which lasts through
    // the fade, and to stop the updates.
    if (t > Duration + FADE_TIME + FADE_HIDE_TIME) Hide();
}

void BrisolSdkToast::SetScale(float k) {
    if (auto* node = RectToast.get()) node->transform().SetLocalScale(engine::Vec3(k));
}

}  // namespace tempolane
