#pragma once
// Runs the tweens of one engine: makes them, advances them once a frame and
// kills them by target. Main thread only. Callbacks may make or kill tweens
// (the running one included) while the manager updates: tweens made then
// start moving on the next frame, and killed ones are dropped after the pass.

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/tween/tween.h"

namespace engine {

class TweenManager {
  public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // One frame of `dt` scaled seconds; unscaled tweens take `unscaledDt`
    // (the same as `dt` when left out).
    void Update(float dt);
    void Update(float dt, float unscaledDt);

    // Tweens on this manager rather than on the target's scene (the kinds
    // of tween.h are made with Tween::, on the scene's manager): a value
    // through a getter and setter, as Tween::To, or a custom driver.
    template <class Getter, class Setter,
              class T = std::remove_cvref_t<std::invoke_result_t<Getter&>>>
    requires Tweenable<T> && std::invocable<Setter&, const T&> Tween
    To(Object* target, Getter getter, Setter setter, const std::type_identity_t<T>& end,
       float duration) {
        return Start("Tween::To", target, duration,
                     std::make_unique<detail::ValueDriver<T, Getter, Setter>>(
                         std::move(getter), std::move(setter), end));
    }
    Tween Add(Object* target, float duration, std::unique_ptr<detail::TweenDriver> driver);
    Sequence CreateSequence(Object* target);

    // Kills every tween of `target`, those inside sequences included; with
    // `complete` each first jumps to its end. Returns how many were killed.
    size_t KillTweens(const Object* target, bool complete = false);
    bool IsTweening(const Object* target) const;
    // Tweens and sequences running on their own (not those inside sequences).
    size_t count() const;

  private:
    friend Tween detail::StartOnScene(std::string_view, Object*, float,
                                      std::unique_ptr<detail::TweenDriver>);
    Tween Start(std::string_view kind, Object* target, float duration,
                std::unique_ptr<detail::TweenDriver> driver);
    // Every active tween of `target`, outer ones before the ones they hold.
    std::vector<std::shared_ptr<detail::TweenCore>> Find(const Object* target) const;

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    bool updating_ = false;
};

}  // namespace engine
