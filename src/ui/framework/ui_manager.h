#pragma once
// The view manager: loads view templates on demand ("Assets/UI/<ViewName>.prefab"),
// keeps one view per class on one of five layer nodes ("Bottom" to "System",
// children of the manager), and shows, hides and finds views by class.
// Views are loaded once and kept hidden; the manager never destroys them.
// It is also the scene's FocusHost: the keys and the controller reach the
// shown views from the top down, and Esc or B goes to the topmost view whose
// HandleBack takes it (see view_base.h).

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/asset_manager.h"
#include "core/game_context.h"
#include "engine/log/log.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "engine/ui/focus.h"
#include "engine/ui/rect_transform.h"
#include "ui/framework/layer.h"
#include "ui/framework/view_base.h"

namespace tempolane {

class UIManager : public engine::ComponentOf<UIManager>, public engine::FocusHost {
  public:
    // The first manager created; null when none lives.
    static UIManager* instance();

    // Shrink the UI root so that it stays inside the screen's safe area.
    bool isSafeArea = false;
    engine::Ref<engine::RectTransform> myRect;

    template <class T>
    void PreloadUI();
    template <class T>
    void LoadUI(const std::shared_ptr<engine::Template>& prefab);
    template <class T>
    void ShowUI(std::function<void(T*)> action = nullptr, bool isAnime = true);
    template <class T>
    void ShowUIOnly(std::function<void(T*)> action = nullptr);
    // `action` is never called; it is kept for callers that pass one.
    template <class T>
    void HideUI(std::function<void(T*)> action = nullptr, bool isAnime = true);
    template <class T>
    T* GetUI();
    // The view of class T, or null (unlogged) when none is registered.
    template <class T>
    T* FindUI() {
        return As<T>(Find(typeid(T)));
    }

    // Shows a view known only by its class name ("OilTipsView"), for a screen
    // that another module builds: the same as ShowUI, and when no template
    // carries that view, `missing` runs after the warning.
    void ShowUIByName(const std::string& name, std::function<void(ViewBase*)> action,
                      std::function<void()> missing, bool isAnime = true);
    // The registered view of that class name, or null (no warning).
    ViewBase* FindByName(const std::string& name);
    // Loads and registers a view by its class name, hidden; a missing template
    // logs " is not exist.".
    void PreloadUI(const std::string& name);
    // Hides a view by its class name; one never loaded has nothing to hide.
    void HideUI(const std::string& name, bool isAnime = true);

    void RegisterUI(ViewBase* uiObject, std::type_index type, const std::string& name);
    void UnregisterUI(ViewBase* ui);
    void UnregisterAllUI();

    // The layer node, or the manager's own object when that layer is missing.
    engine::GameObject* LayerNode(Layer layer) const;
    size_t registeredCount() const { return uiDictionary_.size(); }

    // The shown views, topmost first: later layers, then later siblings.
    std::vector<ViewBase*> ShownViews() const;
    // Esc or B: the topmost shown view that takes it; false when none does.
    bool Back() override;
    void FocusRoots(std::vector<engine::GameObject*>& roots) override;
    engine::GameObject* DefaultFocus() override;

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Entry {
        std::string name;
        engine::Ref<ViewBase> view;
    };
    using Arrival = std::function<void(std::shared_ptr<engine::Template>)>;
    using ViewAction = std::function<void(ViewBase*)>;
    // Whether a view is of the class its caller asked for; a caller by name takes any.
    using ClassCheck = bool (*)(const ViewBase&);
    template <class T>
    static bool IsA(const ViewBase& view) {
        return dynamic_cast<const T*>(&view) != nullptr;
    }
    static bool AnyClass(const ViewBase&) { return true; }
    // The view as a T; a view of another class is logged and not handed out.
    template <class T>
    static T* As(ViewBase* view);

    // The live view of `type`; an entry whose view was destroyed is dropped.
    ViewBase* Find(std::type_index type);
    // Loads the template of a view once; requests made while it is on its way
    // wait for the same load, so a view is never made twice.
    void RequestTemplate(const std::string& name, Arrival arrival);
    // Every show: the registered view of `name` is shown at once, else its
    // template is loaded, the view made and shown animated (the first show
    // always animates); `missing` runs when no view can be made. A registered
    // view that fails `check` is logged and neither shown nor handed out.
    void ShowView(const std::string& name, ClassCheck check, ViewAction action,
                  std::function<void()> missing, bool isAnime);
    // Loads and registers the view hidden, unless it is registered.
    void PreloadView(const std::string& name, ClassCheck check);
    // Every hide; a hide of a view whose template is on its way runs once the
    // view is made, after the shows asked before it. `warnAbsent`: a view
    // neither registered nor loading is warned about.
    void HideView(const std::string& name, bool isAnime, bool warnAbsent);
    // The view of `name` from its arrived template, made unless it exists;
    // false (with a warning) when there is none to show.
    bool MakeFromArrival(const std::string& name, ClassCheck check,
                         const std::shared_ptr<engine::Template>& prefab);
    // Makes the view from its template and registers it under its class; false
    // (with a warning) when the template's root carries no view of that name
    // passing `check`.
    bool CreateView(const std::string& name, ClassCheck check, const engine::Template& prefab);
    void ApplySafeArea();
    void FindLayers();

    std::array<engine::Ref<engine::GameObject>, kLayerCount> layerDictionary_;
    std::map<std::type_index, Entry> uiDictionary_;
    // Keyed by view name, so a load asked by class and one asked by name are one load.
    std::map<std::string, std::vector<Arrival>> pending_;
};

template <class T>
T* UIManager::As(ViewBase* view) {
    if (!view) return nullptr;
    if (auto* typed = dynamic_cast<T*>(view)) return typed;
    engine::Log::Error(std::string("UIManager: the view registered as ") + T::ViewName() +
                       " is a " + view->viewName() + ", not a " + T::ViewName() +
                       "; it is not handed out");
    return nullptr;
}

template <class T>
void UIManager::PreloadUI() {
    PreloadView(T::ViewName(), &IsA<T>);
}

template <class T>
void UIManager::LoadUI(const std::shared_ptr<engine::Template>& prefab) {
    if (FindByName(T::ViewName()) || !prefab) return;
    CreateView(T::ViewName(), &IsA<T>, *prefab);
}

template <class T>
void UIManager::ShowUI(std::function<void(T*)> action, bool isAnime) {
    ViewAction untyped;
    // IsA<T> has passed before any action runs.
    if (action)
        untyped = [action = std::move(action)](ViewBase* view) { action(static_cast<T*>(view)); };
    ShowView(T::ViewName(), &IsA<T>, std::move(untyped), nullptr, isAnime);
}

template <class T>
void UIManager::ShowUIOnly(std::function<void(T*)> action) {
    engine::Log::Info(std::string("ShowUIOnly:") + T::ViewName());
    std::vector<engine::Ref<ViewBase>> others;
    for (auto& [type, entry] : uiDictionary_)
        if (type != std::type_index(typeid(T))) others.push_back(entry.view);
    for (auto& other : others)
        if (ViewBase* view = other.get()) view->Hide(true);
    ShowUI<T>(std::move(action), true);
}

template <class T>
void UIManager::HideUI(std::function<void(T*)>, bool isAnime) {
    HideView(T::ViewName(), isAnime, true);
}

template <class T>
T* UIManager::GetUI() {
    if (ViewBase* view = Find(typeid(T))) return As<T>(view);
    engine::Log::Warning(std::string("UIManager: UI ") + T::ViewName() + " is not registered.");
    return nullptr;
}

}  // namespace tempolane
