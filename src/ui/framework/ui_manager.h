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
#include <optional>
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
        return static_cast<T*>(Find(typeid(T)));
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

    // The live view of `type`; an entry whose view was destroyed is dropped.
    ViewBase* Find(std::type_index type);
    // Loads the template of a view once; requests made while it is on its way
    // wait for the same load, so a view is never made twice.
    void RequestTemplate(const std::string& name, Arrival arrival);
    // A hide of a view whose template is on its way runs once the view is made,
    // after the shows asked before it; false when no load is pending.
    bool HideOnArrival(std::type_index type, const std::string& name, bool isAnime);
    // Makes the view from its template and registers it; false (with a warning)
    // when the template does not carry that view.
    // `type` none: the class of the view that `pick` finds.
    bool CreateView(std::optional<std::type_index> type, const std::string& name,
                    const engine::Template& prefab,
                    const std::function<ViewBase*(engine::GameObject*)>& pick);
    // Makes the view of that class name from its template unless it exists; false when none is made.
    bool CreateByName(const std::string& name, const std::shared_ptr<engine::Template>& prefab);
    void ApplySafeArea();
    void FindLayers();

    std::array<engine::Ref<engine::GameObject>, kLayerCount> layerDictionary_;
    std::map<std::type_index, Entry> uiDictionary_;
    // Keyed by view name, so a load asked by class and one asked by name are one load.
    std::map<std::string, std::vector<Arrival>> pending_;
};

template <class T>
void UIManager::PreloadUI() {
    const std::string name = T::ViewName();
    engine::Ref<UIManager> self(this);
    RequestTemplate(name, [self, name](std::shared_ptr<engine::Template> prefab) {
        UIManager* manager = self.get();
        if (!manager) return;
        if (!prefab) {
            engine::Log::Warning("UIManager: UI " + name + " is not exist.");
            return;
        }
        manager->LoadUI<T>(prefab);
        engine::Log::Info("UIManager: UI " + name + " is loaded.");
    });
}

template <class T>
void UIManager::LoadUI(const std::shared_ptr<engine::Template>& prefab) {
    if (Find(typeid(T)) || !prefab) return;
    CreateView(typeid(T), T::ViewName(), *prefab,
               [](engine::GameObject* object) -> ViewBase* { return object->GetComponent<T>(); });
}

template <class T>
void UIManager::ShowUI(std::function<void(T*)> action, bool isAnime) {
    const std::string name = T::ViewName();
    engine::Log::Info("ShowUI:" + name);
    if (auto* view = static_cast<T*>(Find(typeid(T)))) {
        view->Init();
        view->Show(isAnime);
        if (action) action(view);
        return;
    }
    engine::Log::Info("UIManager: UI " + name + " is not registered. Start loading...");
    engine::Ref<UIManager> self(this);
    RequestTemplate(name,
                    [self, name, action](std::shared_ptr<engine::Template> prefab) {
                        UIManager* manager = self.get();
                        if (!manager) return;
                        if (!prefab) {
                            engine::Log::Warning("UIManager: UI " + name + " is not exist.");
                            return;
                        }
                        engine::Log::Info("UIManager: UI " + name + " is loaded.");
                        manager->LoadUI<T>(prefab);
                        // The first show after loading always animates.
                        if (manager->Find(typeid(T))) manager->ShowUI<T>(action, true);
                    });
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
    const std::string name = T::ViewName();
    engine::Log::Info("HideUI:" + name);
    if (ViewBase* view = Find(typeid(T)))
        view->Hide(isAnime);
    else if (!HideOnArrival(typeid(T), name, isAnime))
        engine::Log::Warning("UIManager: UI " + name + " is not registered.");
}

template <class T>
T* UIManager::GetUI() {
    if (ViewBase* view = Find(typeid(T))) return static_cast<T*>(view);
    engine::Log::Warning(std::string("UIManager: UI ") + T::ViewName() + " is not registered.");
    return nullptr;
}

}  // namespace tempolane
