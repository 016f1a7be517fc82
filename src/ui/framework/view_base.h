#pragma once
// The base of every screen, dialog and overlay: its layer and how it comes
// and goes (both set in its template), a one-time Init, and the animated
// show and hide. A view animates its child "ViewNode" when it has one,
// otherwise its own object. A show that arrives while it animates is dropped;
// a hide that arrives while it shows waits and runs when the show ends (a
// later show cancels it), so a screen shown and hidden at once never stays up.
//
// A view class derives from ViewOf<MyView> and names itself:
//   class HomeView : public ViewOf<HomeView> {
//     public:
//       static constexpr const char* ViewName() { return "HomeView"; }
//   };
// A view that reads more template fields declares them in DescribeView; the
// layer and the motion come first.
//
// Keys and controller (the UI manager routes them; see engine/ui/focus.h):
// - Esc or B goes to the topmost shown view first. Override HandleBack to say
//   what going back means there (a popup closes, settings leave, the level
//   pauses) and return true; return false to pass the press to the view
//   beneath. The default passes.
// - The first arrow press lands on the view's default focus: the child at its
//   template's "defaultFocus" path (e.g. "ViewNode/Panel/BtnPlay"), or what
//   an override of DefaultFocus returns; without one, the top-left control.
// - The arrows reach the controls of the topmost shown view and of the views
//   beneath that it leaves uncovered; a popup that covers the screen with a
//   raycast target (its dimmer) keeps them to itself, as it keeps the clicks.
//   A view whose arrows belong to the game overrides takesKeyFocus.

#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/signal.h"
#include "ui/framework/layer.h"

namespace tempolane {

// The operations every view offers to its callers.
class IViewBase {
  public:
    virtual ~IViewBase() = default;
    virtual void Destroy() = 0;
    virtual void Init() = 0;
    virtual void Show(bool isAnime) = 0;
    virtual void Hide(bool isAnime) = 0;
};

class ViewBase : public engine::Component, public IViewBase {
  public:
    // Duration of the Scale and Fade motions, seconds.
    static constexpr float kAnimationTime = 0.3f;
    static constexpr float kScaleShowFrom = 0.5f;

    Layer layer = Layer::Bottom;
    // The child path the first arrow press lands on ("" lets the keys choose).
    std::string defaultFocus;
    AnimationType animationType = AnimationType::None;
    bool isInit = false;
    bool isAnimation = false;

    void Destroy() override;
    void Init() override;
    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;
    virtual void OnShow();
    virtual void OnHide();

    // Esc or B with this view on top; true when it took the press.
    virtual bool HandleBack() { return false; }
    // The control the first arrow press lands on, or null.
    virtual engine::GameObject* DefaultFocus() const;
    // False while the keys belong to the game: no focus moves while this view is on top.
    virtual bool takesKeyFocus() const { return true; }
    // Shown and not on its way out.
    bool isShown() const;

    // The class name ("HomeView") for log lines.
    virtual std::string viewName() const;
    // The child "ViewNode", or the view's own object.
    engine::GameObject* AnimatedNode() const;

    // "layer" and "animationType" (a name such as "Top" or "Scale", or the
    // number), "defaultFocus", then the view's own fields.
    void Describe(engine::FieldVisitor& v) final;

  protected:
    virtual void DescribeView(engine::FieldVisitor&) {}

  private:
    void ShowAnimated(engine::GameObject* node);
    void HideAnimated(engine::GameObject* node);
    // Puts an inactive view straight into its hidden state.
    void HideAtOnce(engine::GameObject* node);
    // Plays a clip of the view's Animation; false when it cannot.
    bool PlayClip(const char* name);
    void Deactivate();
    // Ends a show motion and runs a hide that arrived during it.
    void FinishShow();

    // Set while a show motion runs.
    bool showing_ = false;
    // A hide waiting for that show to end; holds whether it animates.
    std::optional<bool> pendingHide_;
    engine::ConnectionId clipEnd_ = 0;
    engine::ObjectId clipOwner_;
};

// Supplies the copy and the class name of a concrete view.
template <class Derived, class Base = ViewBase>
class ViewOf : public engine::ComponentOf<Derived, Base> {
  public:
    std::string viewName() const override { return Derived::ViewName(); }
};

}  // namespace tempolane
