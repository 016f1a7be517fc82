#pragma once
// The toast overlay: a short message that scales and fades in, stays for its
// duration and fades out, without blocking touches unless asked. It is made
// on the first toast from the app's built-in template "CustomToast" (or the
// fallback "SDKToast"), kept across scene loads and reused for every toast;
// a new toast replaces the one on screen and restarts the timing.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/text.h"

namespace engine {
class Scene;
}

namespace tempolane {

class BrisolSdkToast : public engine::ComponentOf<BrisolSdkToast> {
  public:
    // Built-in templates, read through the engine's asset catalog.
    static constexpr const char* kCustomTemplate = "Assets/UI/Toast/CustomToast.prefab";
    static constexpr const char* kFallbackTemplate = "Assets/UI/Toast/SDKToast.prefab";
    static constexpr const char* kMissingNotice = "please import toast.package";
    // Seconds on screen when a toast asks for a duration that is not a positive number.
    static constexpr float kDefaultDuration = 1.0f;

    static constexpr float FADE_TIME = 0.15f;
    static constexpr float FADE_HIDE_TIME = 0.5f;

    // The overlay's opacity and touch blocking.
    engine::Ref<engine::AlphaGroup> group;
    // The child "Toast", which scales in.
    engine::Ref<engine::GameObject> RectToast;
    // The text at "Toast/Img/TxtContent".
    engine::Ref<engine::Text> TxtContent;
    bool IsShow = false;
    float PlayingTime = 0.0f;
    float Duration = 0.0f;
    int ToastInstanceID = 0;

    // The overlay of the running game, made on first use; null (with an error)
    // when neither template can be loaded.
    static BrisolSdkToast* GetToast(engine::Scene& scene);

    // Finds the group and the named children.
    void Init();
    // Shows `text` for `duration` seconds (kDefaultDuration when that is not
    // finite and positive) and returns the toast's number.
    int Show(const std::string& text, bool blocksRaycasts, float duration);
    void Hide();

  protected:
    void Update(float dt) override;

  private:
    static float CheckedDuration(float duration);
    void SetScale(float k);
};

}  // namespace tempolane
