#pragma once
// Small shared helpers: the wall clock, delayed actions, vibration and the
// weighted random pick.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/object.h"
#include "engine/tasks/tasks.h"

namespace engine {
class Component;
}

namespace tempolane {

class Utils {
  public:
    // Whole seconds since 1970-01-01 00:00:00 UTC (the engine's wall clock).
    static int32_t GetNowTime();
    // Calls `action` (when given) after `duration` seconds of game time, as a task of `owner`.
    static engine::TaskId WaitForSeconds(engine::Component* owner, float duration,
                                         std::function<void()> action);
    static void Vibrate(int64_t milliseconds);
    // Downloads an image into a sprite holder (an image or a sprite renderer).
    // The sprite covers the whole downloaded picture, whatever its size.
    template <class Holder>
    static void WebRequestGetImage(Holder* imageComp, const std::string& url);

    // Picks list[i] for the first i whose running weight sum reaches a uniform
    // draw in [0, total]; none for empty lists.
    template <class T>
    static std::optional<T> RandomGetListByWeight(const std::vector<T>& list,
                                                  const std::vector<float>& weight) {
        float total = 0.0f;
        for (float w : weight) total += w;
        return PickByWeight(list, weight, DrawUpTo(total));
    }
    // The same pick for a chosen draw `r`.
    template <class T>
    static std::optional<T> PickByWeight(const std::vector<T>& list,
                                         const std::vector<float>& weight, float r) {
        float running = 0.0f;
        size_t n = std::min(list.size(), weight.size());
        for (size_t i = 0; i < n; ++i) {
            running += weight[i];
            if (r <= running) return list[i];
        }
        return std::nullopt;
    }

  private:
    static float DrawUpTo(float total);
    static void GetImage(const std::string& url,
                         std::function<void(std::shared_ptr<engine::Sprite>)> done);
};

template <class Holder>
void Utils::WebRequestGetImage(Holder* imageComp, const std::string& url) {
    engine::Ref<Holder> target(imageComp);
    GetImage(url, [target](std::shared_ptr<engine::Sprite> sprite) {
        Holder* holder = target.get();
        if (!holder || !sprite) return;
        if constexpr (requires { holder->SetSprite(sprite); })
            holder->SetSprite(sprite);
        else
            holder->sprite = sprite;
    });
}

}  // namespace tempolane
