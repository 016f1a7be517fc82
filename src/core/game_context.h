#pragma once
// The one context behind every single instance of the game. It owns each
// manager and reaches the engine's services through the game's scene, whose
// slots the app filled. Plain managers are made on first use; component
// managers register themselves when their object wakes. A test makes a fresh
// context and drops it, so nothing leaks between runs.

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene.h"

namespace tempolane {

class GameContext {
  public:
    // The scene must outlive the context.
    explicit GameContext(engine::Scene& scene);
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The context that was made last and still lives. Game code reaches its
    // managers through it; with no context alive it logs an error saying so and
    // aborts (a programming error: there is nothing it could return).
    static GameContext& Current();
    static bool Exists();

    engine::Scene& scene() { return scene_; }
    // The scene's service of type T; every game scene has the engine's services.
    template <class T>
    T& Service() {
        T* service = scene_.Get<T>();
        assert(service && "the game's scene lacks this service");
        return *service;
    }

    // The plain manager of type T, made with its default constructor on first use.
    template <class T>
    T& Get() {
        auto key = std::type_index(typeid(T));
        if (auto it = plain_.find(key); it != plain_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_shared<T>();
        T* raw = owned.get();
        plain_[key] = raw;
        // Kept in creation order so that later managers go first on teardown.
        owners_.push_back(std::move(owned));
        return *raw;
    }
    template <class T>
    bool Has() const {
        return plain_.count(std::type_index(typeid(T))) > 0;
    }

    // Component managers: the registered one while it lives, else null.
    template <class T>
    void Register(T* component) {
        components_[std::type_index(typeid(T))] = engine::Ref<engine::Object>(component);
    }
    template <class T>
    T* Registered() const {
        auto it = components_.find(std::type_index(typeid(T)));
        return it == components_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

  private:
    engine::Scene& scene_;
    std::unordered_map<std::type_index, void*> plain_;
    std::vector<std::shared_ptr<void>> owners_;
    std::unordered_map<std::type_index, engine::Ref<engine::Object>> components_;
};

}  // namespace tempolane
