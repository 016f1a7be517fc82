#pragma once
// Typed slots for the services a scene's components use (physics, tasks,
// tweens, audio, input, assets, ...). Whoever builds the scene fills them;
// components reach them through their scene, so no component needs to know
// who made it. A slot that was never filled reads as null.

#include <unordered_map>

namespace engine {

class Services {
  public:
    // Fills (or, with null, empties) the slot of type T. The service must outlive the scene.
    template <class T>
    void Provide(T* service) {
        if (service)
            slots_[Key<T>()] = service;
        else
            slots_.erase(Key<T>());
    }
    // The service of type T, or null when none was provided.
    template <class T>
    T* Get() const {
        auto it = slots_.find(Key<T>());
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second);
    }

  private:
    // One address per type, so T needs no definition here.
    template <class T>
    static const void* Key() {
        static const char key = 0;
        return &key;
    }

    std::unordered_map<const void*, void*> slots_;
};

}  // namespace engine
