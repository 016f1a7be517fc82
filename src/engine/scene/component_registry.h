#pragma once
// Creates components by their registered type name, so that templates
// (JSON object trees) can name the components that an object carries.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void Register(std::string name) {
        Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    void Register(std::string name, Factory factory) {
        factories_[std::move(name)] = std::move(factory);
    }
    bool Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }
    // Null for a name that nobody registered.
    std::unique_ptr<Component> Create(std::string_view name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }

  private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
