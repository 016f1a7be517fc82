#pragma once
// How an address becomes an asset below the asset service: a template's
// asset fields ask the resolver that the instantiation passed in, and the
// render and audio components ask the one in the scene's service slots
// (scene().Get<AssetResolver>()). The asset catalog implements it.

#include <functional>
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

    // Loads it off the main thread: `done` runs on the main thread at a later
    // drain, never inside the call, with null (logged) on failure.
    virtual void LoadAsset(std::string_view address, std::type_index type,
                           std::function<void(std::shared_ptr<void>)> done) = 0;

    template <class T>
    std::shared_ptr<T> Get(std::string_view address) {
        return std::static_pointer_cast<T>(AssetNow(address, typeid(T)));
    }
    template <class T>
    void Load(std::string_view address, std::function<void(std::shared_ptr<T>)> done) {
        LoadAsset(address, typeid(T), [done = std::move(done)](std::shared_ptr<void> asset) {
            if (done) done(std::static_pointer_cast<T>(std::move(asset)));
        });
    }
};

}  // namespace engine
