/*
 * Moves a view between hidden and shown by a tween, an animation clip or at once. Show and Hide
 * set isAnimation and hand over to ShowAnimated or HideAnimated; the end of the motion comes back
 * through a tween callback or the clip's end signal, which clears the flag. isAnimation together
 * with showing_ means a show is running, isAnimation alone means a hide. Every motion must reach
 * its ending, because Show and Hide start nothing new while isAnimation is set.
 */
#include "ui/framework/view_base.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/animation.h"
#include "engine/ui/ui_tweens.h"

namespace tempolane {
namespace {

// Adds the group when the node has none, so a Fade template need not carry one.
engine::AlphaGroup* GroupOf(engine::GameObject* node) {
    if (auto* group = node->GetComponent<engine::AlphaGroup>()) return group;
    return node->AddComponent<engine::AlphaGroup>();
}

}  // namespace

void ViewBase::Destroy() {
    if (gameObject()) scene().Destroy(gameObject());
}

// Puts the node in the state its first show motion starts from, so nothing flashes at full size or
// opacity. Runs once; overrides that do more must test isInit before calling this, since it is
// already true afterwards.
void ViewBase::Init() {
    if (isInit) return;
    isInit = true;
    engine::GameObject* node = AnimatedNode();
    if (animationType == AnimationType::Fade) GroupOf(node)->SetAlpha(0.0f);
    if (animationType == AnimationType::Scale) node->transform().SetLocalScale(engine::Vec3(0.0f));
}

void ViewBase::Show(bool isAnime) {
    if (isAnimation) {
        // The newest request wins: the view stays up after the show.
        if (showing_) pendingHide_.reset();
        return;
    }
    engine::GameObject* node = AnimatedNode();
    gameObject()->SetActive(true);
    // ViewNode has its own active flag, so activating the view's object alone could leave the
    // content hidden.
    node->SetActive(true);
    engine::Log::Info("Show " + node->name() + ":" +
                      (node->activeInHierarchy() ? "True" : "False"));
    // Without animation the flags stay clear, so a hide that follows runs at once instead of
    // waiting.
    if (!isAnime) return;
    isAnimation = true;
    showing_ = true;
    ShowAnimated(node);
}

void ViewBase::ShowAnimated(engine::GameObject* node) {
    // The callback holds a Ref and checks it, because the view may be destroyed before the tween
    // ends.
    engine::Ref<ViewBase> self(this);
    auto done = [self] {
        if (auto* view = self.get()) view->FinishShow();
    };
    switch (animationType) {
        case AnimationType::Scale:
            // Init and a finished hide leave the scale at 0; the show starts from 0.5 instead and
            // eases to 1, passing it slightly under OutBack.
            node->transform().SetLocalScale(engine::Vec3(kScaleShowFrom));
            engine::Tween::Scale(node, 1.0f, kAnimationTime)
                .SetEase(engine::Ease::OutBack)
                .OnComplete(done);
            break;
        case AnimationType::Fade: {
            auto* group = GroupOf(node);
            group->SetAlpha(0.0f);
            engine::UiTween::Fade(group, 1.0f, kAnimationTime).OnComplete(done);
            break;
        }
        case AnimationType::Animation:
            // Without a clip to end it the view would stay "animating" for good.
            if (!PlayClip("Show")) OnShow();
            break;
        case AnimationType::None:
            FinishShow();
            break;
    }
}

void ViewBase::Hide(bool isAnime) {
    if (isAnimation) {
        // Dropping it would leave the view up for good (a loading screen hidden
        // the moment it was shown would block every touch).
        if (showing_) pendingHide_ = isAnime;
        return;
    }
    if (!isAnime) {
        Deactivate();
        return;
    }
    engine::GameObject* node = AnimatedNode();
    // A view that is not on screen cannot play a motion (its clip would never
    // end), so it goes straight to its hidden state.
    if (!gameObject()->activeInHierarchy()) {
        HideAtOnce(node);
        return;
    }
    isAnimation = true;
    HideAnimated(node);
}

void ViewBase::HideAnimated(engine::GameObject* node) {
    engine::Ref<ViewBase> self(this);
    // The node is switched off only after the motion, otherwise the motion would not be seen.
    auto done = [self] {
        if (auto* view = self.get()) {
            view->Deactivate();
            view->isAnimation = false;
        }
    };
    switch (animationType) {
        case AnimationType::Scale:
            engine::Tween::Scale(node, 0.0f, kAnimationTime)
                .SetEase(engine::Ease::InBack)
                .OnComplete(done);
            break;
        case AnimationType::Fade:
            engine::UiTween::Fade(GroupOf(node), 0.0f, kAnimationTime).OnComplete(done);
            break;
        case AnimationType::Animation:
            // With no clip to play, OnHide is called directly so that the view still goes inactive
            // and isAnimation is cleared.
            if (!PlayClip("Hide")) OnHide();
            break;
        case AnimationType::None:
            done();
            break;
    }
}

// Leaves the same scale or alpha that a completed hide motion would, so the next show starts
// alike.
void ViewBase::HideAtOnce(engine::GameObject* node) {
    if (animationType == AnimationType::Scale) node->transform().SetLocalScale(engine::Vec3(0.0f));
    if (animationType == AnimationType::Fade) GroupOf(node)->SetAlpha(0.0f);
    Deactivate();
}

// Looks for the Animation on the view's own object first, then on the animated node. The result
// tells the caller whether an end signal can be expected; on false the caller must finish the
// motion itself.
bool ViewBase::PlayClip(const char* name) {
    auto* animation = gameObject()->GetComponent<engine::Animation>();
    if (!animation) animation = AnimatedNode()->GetComponent<engine::Animation>();
    if (!animation || !animation->clip(name)) {
        engine::Log::Warning("ViewBase: " + viewName() + " has no animation clip \"" + name + "\"");
        return false;
    }
    // Connects once per Animation component. Connecting on each play would run OnShow or OnHide
    // several times for one clip; a different component gets its own connection.
    if (clipOwner_ != animation->id()) {
        clipOwner_ = animation->id();
        clipEnd_ = animation->onEnd.Connect(this, [this](const std::string& clip) {
            if (clip == "Show") OnShow();
            if (clip == "Hide") OnHide();
        });
    }
    return animation->Play(name);
}

void ViewBase::OnShow() {
    FinishShow();
}

// The flags are cleared and pendingHide_ emptied before Hide is called: with isAnimation still
// set, Hide would only turn the request away, and a value left behind would hide the view again
// after a later show.
void ViewBase::FinishShow() {
    isAnimation = false;
    showing_ = false;
    std::optional<bool> hide = std::exchange(pendingHide_, std::nullopt);
    if (hide) Hide(*hide);
}

void ViewBase::OnHide() {
    isAnimation = false;
    Deactivate();
}

void ViewBase::Deactivate() {
    if (gameObject()) gameObject()->SetActive(false);
}

std::string ViewBase::viewName() const {
    return gameObject() ? gameObject()->name() : "view";
}

engine::GameObject* ViewBase::AnimatedNode() const {
    if (auto* node = gameObject()->Find("ViewNode")) return node;
    return gameObject();
}

// An empty path returns null silently, as it is a valid choice; a path that matches no child
// returns null with a warning.
engine::GameObject* ViewBase::DefaultFocus() const {
    if (defaultFocus.empty()) return nullptr;
    engine::GameObject* control = gameObject()->Find(defaultFocus);
    if (!control)
        engine::Log::Warning("ViewBase: " + viewName() + " has no child \"" + defaultFocus +
                             "\" for its defaultFocus; the keys start at the top-left control");
    return control;
}

bool ViewBase::isShown() const {
    // During a hide motion the object is still active, so the active flag alone would count a
    // leaving view as shown.
    const bool hiding = isAnimation && !showing_;
    return gameObject()->activeInHierarchy() && !hiding;
}

void ViewBase::Describe(engine::FieldVisitor& v) {
    v.EnumOrNumber("layer", layer, LayerNames());
    v.EnumOrNumber("animationType", animationType, AnimationTypeNames());
    v.Field("defaultFocus", defaultFocus);
    DescribeView(v);
}

}  // namespace tempolane
