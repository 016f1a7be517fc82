#pragma once
// How a template's asset fields become assets without the scene knowing the
// asset service: a field holds an address, and the component that owns the
// field asks the resolver that the instantiation passed in.

#include <memory>
#include <string_view>
#include <typeindex>

namespace engine {

class AssetResolver {
  public:
    virtual ~AssetResolver() = default;

    // The asset of `type` at `address` (loaded now, then cached), or null,
    // logged, when there is none or the type is not one the service loads.
    virtual std::shared_ptr<void> AssetNow(std::string_view address, std::type_index type) = 0;

    template <class T>
    std::shared_ptr<T> Get(std::string_view address) {
        return std::static_pointer_cast<T>(AssetNow(address, typeid(T)));
    }
};

}  // namespace engine
