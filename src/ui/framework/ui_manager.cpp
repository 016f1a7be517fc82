/*
 * Loads views from templates on demand, registers at most one view per class, and stacks them on
 * ordered layer nodes that also decide who gets the back action and the key focus. A show looks
 * the name up among the registered views; when it is absent, the request waits in pending_ until
 * the template arrives, CreateView builds and registers the view, and the show runs again on it.
 * Hides asked for during the load join the same queue, so requests take effect in the order they
 * were made. The registry holds references that can go empty, so an entry may outlive its view.
 */
#include "ui/framework/ui_manager.h"

#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/canvas.h"

namespace tempolane {

// Null when there is no game context or no manager has registered, so callers have to check the
// result.
UIManager* UIManager::instance() {
    return GameContext::Exists() ? GameContext::Current().Registered<UIManager>() : nullptr;
}

void UIManager::Awake() {
    // The first manager to wake is the registered one; another that wakes later does not replace
    // it.
    if (GameContext::Exists() && !instance()) GameContext::Current().Register<UIManager>(this);
    myRect = GetComponent<engine::RectTransform>();
    if (isSafeArea) ApplySafeArea();
    FindLayers();
    scene().services().Provide<engine::FocusHost>(this);
}

void UIManager::OnDestroy() {
    engine::Services& services = scene().services();
    // Another manager may have taken over as focus host since Awake, so the service is cleared
    // only while it still points here.
    if (services.Get<engine::FocusHost>() == this) services.Provide<engine::FocusHost>(nullptr);
}

// Front to back: layers run from System down to Bottom, and within a layer the last sibling comes
// first because it is drawn on top. Only direct children of the layer nodes count as views here.
std::vector<ViewBase*> UIManager::ShownViews() const {
    std::vector<ViewBase*> views;
    for (int i = kLayerCount; i-- > 0;) {
        engine::GameObject* node = layerDictionary_[static_cast<size_t>(i)].get();
        if (!node || !node->activeInHierarchy()) continue;
        const std::vector<engine::GameObject*> children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* view = (*it)->GetComponent<ViewBase>(); view && view->isShown())
                views.push_back(view);
    }
    return views;
}

// The frontmost view is asked first, and the first one to handle the action ends the walk, so
// views behind it do not see it.
bool UIManager::Back() {
    for (ViewBase* view : ShownViews())
        if (view->HandleBack()) {
            engine::Log::Info("Back: " + view->viewName());
            return true;
        }
    return false;
}

void UIManager::FocusRoots(std::vector<engine::GameObject*>& roots) {
    const std::vector<ViewBase*> views = ShownViews();
    // The frontmost view decides for all: if it does not take key focus, no roots are given, and
    // the views behind it cannot receive focus either.
    if (views.empty() || !views.front()->takesKeyFocus()) return;
    for (ViewBase* view : views) roots.push_back(view->gameObject());
}

engine::GameObject* UIManager::DefaultFocus() {
    const std::vector<ViewBase*> views = ShownViews();
    return views.empty() ? nullptr : views.front()->DefaultFocus();
}

void UIManager::Describe(engine::FieldVisitor& v) {
    v.Field("isSafeArea", isSafeArea);
}

void UIManager::ApplySafeArea() {
    engine::RectTransform* rect = myRect.get();
    engine::Canvas* canvas = RootCanvasOf(*gameObject());
    if (!rect || !canvas) {
        engine::Log::Warning(
            "UIManager: isSafeArea needs a RectTransform under a Canvas; the UI keeps the full "
            "screen");
        return;
    }
    // The insets are in screen pixels and the offsets in canvas units. With a scaleFactor of 2, a
    // top inset of 88 moves the top edge down by 44 units. The horizontal offsets stay as they
    // were.
    const float unitsPerPixel = 1.0f / canvas->scaleFactor();
    const engine::SafeArea& safe = canvas->safeArea;
    // Each edge moves in by its own inset, so neither a notch nor a bottom bar covers the UI.
    rect->SetOffsetMax({rect->offsetMax().x, -safe.top * unitsPerPixel});
    rect->SetOffsetMin({rect->offsetMin().x, safe.bottom * unitsPerPixel});
}

void UIManager::FindLayers() {
    for (int i = 0; i < kLayerCount; ++i) {
        const char* name = LayerName(static_cast<Layer>(i));
        engine::GameObject* node = gameObject()->Find(name);
        if (!node) {
            // A scene without the node still gets a working layer, in its place in the order.
            node = scene().CreateObject(name, gameObject());
            auto* rect = node->AddComponent<engine::RectTransform>();
            rect->anchorMin = engine::Vec2(0.0f);
            rect->anchorMax = engine::Vec2(1.0f);
            rect->sizeDelta = engine::Vec2(0.0f);
            engine::Log::Info(std::string("UIManager: made the missing layer node ") + name);
        }
        // Moving each layer to the end in turn leaves all of them in enum order, after any other
        // children, whatever order the scene had them in.
        node->SetAsLastSibling();
        layerDictionary_[static_cast<size_t>(i)] = node;
    }
}

// Falls back to the manager's own node for a value outside the enum or a layer node that has been
// destroyed, so a view still gets a parent.
engine::GameObject* UIManager::LayerNode(Layer layer) const {
    auto index = static_cast<size_t>(layer);
    if (index < layerDictionary_.size())
        if (auto* node = layerDictionary_[index].get()) return node;
    return gameObject();
}

ViewBase* UIManager::Find(std::type_index type) {
    auto it = uiDictionary_.find(type);
    if (it == uiDictionary_.end()) return nullptr;
    if (ViewBase* view = it->second.view.get()) return view;
    // A view that destroyed itself is loaded again on its next show.
    uiDictionary_.erase(it);
    return nullptr;
}

// One load serves all requests for a name. The first request starts it, later ones join the list,
// and on arrival they run in the order they came. An arrival gets a null template when the load
// fails, so it has to cope with one.
void UIManager::RequestTemplate(const std::string& name, Arrival arrival) {
    auto [it, first] = pending_.try_emplace(name);
    it->second.push_back(std::move(arrival));
    if (!first) return;
    AssetManager* assets = AssetManager::Instance();
    engine::Ref<UIManager> self(this);
    auto deliver = [self, name](std::shared_ptr<engine::Template> prefab) {
        UIManager* manager = self.get();
        if (!manager) return;
        // Taken out of the map before the callbacks run, so a callback that asks for the same name
        // starts a new load instead of growing the list being walked.
        auto node = manager->pending_.extract(name);
        if (node.empty()) return;
        for (auto& waiting : node.mapped()) waiting(prefab);
    };
    if (!assets) {
        engine::Log::Error("UIManager: no asset service to load " + name);
        deliver(nullptr);
        return;
    }
    assets->LoadAssetAsync<engine::Template>(address::ViewPrefab(name), deliver);
}

// A registered view is initialised and shown before `action` gets it. Otherwise the arrival makes
// the view and calls ShowView again, which now finds it; `missing` runs when no view could be
// made.
void UIManager::ShowView(const std::string& name, ClassCheck check, ViewAction action,
                         std::function<void()> missing, bool isAnime) {
    engine::Log::Info("ShowUI:" + name);
    if (ViewBase* view = FindByName(name)) {
        if (!check(*view)) {
            engine::Log::Error("UIManager: the view registered as " + name + " is a " +
                               view->viewName() + " of another class; it is not shown");
            return;
        }
        view->Init();
        view->Show(isAnime);
        if (action) action(view);
        return;
    }
    engine::Log::Info("UIManager: UI " + name + " is not registered. Start loading...");
    engine::Ref<UIManager> self(this);
    auto arrival = [self, name, check, action, missing](std::shared_ptr<engine::Template> prefab) {
        UIManager* manager = self.get();
        if (!manager) return;
        if (manager->MakeFromArrival(name, check, prefab))
            manager->ShowView(name, check, action, missing, true);
        else if (missing)
            missing();
    };
    RequestTemplate(name, std::move(arrival));
}

void UIManager::ShowUIByName(const std::string& name, std::function<void(ViewBase*)> action,
                             std::function<void()> missing, bool isAnime) {
    ShowView(name, &AnyClass, std::move(action), std::move(missing), isAnime);
}

void UIManager::PreloadView(const std::string& name, ClassCheck check) {
    // A view that is already registered needs no load. A show requested while the preload is still
    // running shares its template.
    if (FindByName(name)) return;
    engine::Ref<UIManager> self(this);
    RequestTemplate(name, [self, name, check](std::shared_ptr<engine::Template> prefab) {
        if (UIManager* manager = self.get()) manager->MakeFromArrival(name, check, prefab);
    });
}

void UIManager::PreloadUI(const std::string& name) {
    PreloadView(name, &AnyClass);
}

void UIManager::HideView(const std::string& name, bool isAnime, bool warnAbsent) {
    engine::Log::Info("HideUI:" + name);
    if (ViewBase* view = FindByName(name)) {
        view->Hide(isAnime);
        return;
    }
    auto it = pending_.find(name);
    if (it == pending_.end()) {
        if (warnAbsent) engine::Log::Warning("UIManager: UI " + name + " is not registered.");
        return;
    }
    engine::Log::Info("UIManager: UI " + name + " is still loading; it hides once loaded");
    engine::Ref<UIManager> self(this);
    // Queued behind the shows already waiting, so for a show followed by a hide the view is first
    // made and shown, then hidden. Without this the late show would win.
    it->second.push_back([self, name, isAnime](const std::shared_ptr<engine::Template>&) {
        if (UIManager* manager = self.get())
            if (ViewBase* view = manager->FindByName(name)) view->Hide(isAnime);
    });
}

void UIManager::HideUI(const std::string& name, bool isAnime) {
    // A screen known by name and never loaded has nothing to hide.
    HideView(name, isAnime, false);
}

bool UIManager::MakeFromArrival(const std::string& name, ClassCheck check,
                                const std::shared_ptr<engine::Template>& prefab) {
    // An earlier arrival of the same load may have made the view already; that counts as success,
    // and no second copy is built.
    if (FindByName(name)) return true;
    if (!prefab) {
        engine::Log::Warning("UIManager: UI " + name + " is not exist.");
        return false;
    }
    engine::Log::Info("UIManager: UI " + name + " is loaded.");
    return CreateView(name, check, *prefab);
}

bool UIManager::CreateView(const std::string& name, ClassCheck check,
                           const engine::Template& prefab) {
    engine::GameObject* object = prefab.Instantiate(scene());
    ViewBase* view = nullptr;
    if (object)
        for (ViewBase* candidate : object->GetComponents<ViewBase>())
            if (candidate->viewName() == name && check(*candidate)) {
                view = candidate;
                break;
            }
    if (!view) {
        engine::Log::Warning("UIManager: the template of " + name + " has no " + name +
                             " component on its root; the view is not made");
        if (object) scene().Destroy(object);
        return false;
    }
    // Kept inactive until Show, so a preloaded view does not appear on its layer.
    object->SetActive(false);
    object->SetParent(LayerNode(view->layer), false);
    // Keyed by its own class, so a view asked for by name and by class is one view.
    RegisterUI(view, std::type_index(typeid(*view)), name);
    return true;
}

// Gives null for an entry whose view is gone, so ShowView loads the template again; the stale
// entry is then dropped by the Find in RegisterUI.
ViewBase* UIManager::FindByName(const std::string& name) {
    // Read, not Find: Find drops dead entries, which this walk must not see happen.
    for (auto& [type, entry] : uiDictionary_)
        if (entry.name == name) return entry.view.get();
    return nullptr;
}

// The first living view of a class keeps the entry, and a second one is refused with a warning.
// Find also clears a dead entry, which makes room for a new view.
void UIManager::RegisterUI(ViewBase* uiObject, std::type_index type, const std::string& name) {
    if (Find(type)) {
        engine::Log::Warning("UIManager: UI " + name + " is already registered.");
        return;
    }
    uiDictionary_[type] = Entry{name, uiObject};
    engine::Log::Info("Register UI: " + name);
}

void UIManager::UnregisterUI(ViewBase* ui) {
    if (ui) {
        auto it = uiDictionary_.find(std::type_index(typeid(*ui)));
        // The pointer is compared as well as the class, so a second instance that was refused
        // registration cannot remove the entry of the first.
        if (it != uiDictionary_.end() && it->second.view.get() == ui) {
            uiDictionary_.erase(it);
            return;
        }
    }
    engine::Log::Warning("UIManager: UI " + (ui ? ui->viewName() : std::string("null")) +
                         " is not registered.");
}

void UIManager::UnregisterAllUI() {
    // UnregisterUI erases from uiDictionary_, which would invalidate the iterator of a loop
    // running over the map itself, so the loop walks a copy.
    std::vector<engine::Ref<ViewBase>> snapshot;
    for (auto& [type, entry] : uiDictionary_) snapshot.push_back(entry.view);
    for (auto& view : snapshot) {
        if (ViewBase* live = view.get()) UnregisterUI(live);
    }
    // Entries of views that no longer exist go too.
    uiDictionary_.clear();
}

}  // namespace tempolane
