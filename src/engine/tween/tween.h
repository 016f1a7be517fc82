#pragma once
// Handles to tweens and sequences, with their fluent set-up calls:
//
//   Tween::LocalMove(sweep, {0, 0, -1000}, 10.0f).SetEase(Ease::Linear).OnComplete(done);
//
// A handle is weak: it reads inactive once its tween has ended or been
// killed, and every call on it is then a safe no-op. It is a reference-like
// value, so its calls are const and it may be captured by value in callbacks.
// Tweens are made on the tween manager of the target's scene
// (scene().Get<TweenManager>()). A new kind is one static below: it builds
// its driver and hands it to detail::StartOnScene.
//
// Every tween names a target object (a GameObject or a Component) and stops
// quietly, without callbacks, once that object is destroyed. The getter and
// setter of Tween::To are only called while the target lives, so they may
// capture it (and its parts) as raw pointers.

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/math/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_driver.h"

namespace engine {

class GameObject;
class Object;
class Sequence;
class TweenManager;

namespace detail {
class TweenCore;
class SequenceCore;
class Tweener;
}  // namespace detail

// Restart plays every loop from the start values; Yoyo plays every second loop backwards.
enum class LoopType { Restart, Yoyo };

// Shortest turns along the shorter arc to the target rotation. Euler
// interpolates the three angles one by one, so 0 -> 360 about y is a full turn.
enum class RotateMode { Shortest, Euler };

// What every handle offers: state queries and Kill.
class TweenHandle {
  public:
    TweenHandle() = default;

    // False once the tween has ended or been killed (or for a handle that never had one).
    bool IsActive() const;
    // Active and not paused (a tween inside a sequence follows its sequence).
    bool IsPlaying() const;
    // Seconds of one loop, without the delay (0 when inactive).
    float duration() const;
    // Stops the tween. With `complete` it first jumps to its end: end values
    // written, OnComplete called (an endless tween ends its current loop).
    void Kill(bool complete = false) const;

  protected:
    explicit TweenHandle(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    // The tween while it is active, else null.
    std::shared_ptr<detail::TweenCore> Live() const;

  private:
    friend class Sequence;
    std::weak_ptr<detail::TweenCore> core_;
};

// The set-up calls shared by tweens and sequences; each returns the handle for chaining.
// Timing (delay, loops) is fixed once the tween has started or joined a sequence.
template <class Self>
class BasicTween : public TweenHandle {
  public:
    // Seconds to wait before starting; start values are read when the wait is over.
    const Self& SetDelay(float seconds) const;
    // `count` plays in all; -1 loops endlessly (such a tween never completes).
    const Self& SetLoops(int count, LoopType type = LoopType::Restart) const;
    // Driven by unscaled frame time, so it runs while the game's time scale is 0 (UI).
    const Self& SetUnscaled(bool unscaled = true) const;
    // The callbacks run while the target lives; one that names an `owner`
    // (the component whose state it touches) also needs the owner alive.
    // Called once, when the tween starts after its delay.
    const Self& OnStart(std::function<void()> callback, const Object* owner = nullptr) const;
    // Called after every frame that moved the tween.
    const Self& OnUpdate(std::function<void()> callback, const Object* owner = nullptr) const;
    // Called once, when the last loop ends (or on Kill(true)).
    const Self& OnComplete(std::function<void()> callback, const Object* owner = nullptr) const;
    const Self& Pause() const;
    const Self& Play() const;

  protected:
    using TweenHandle::TweenHandle;

  private:
    const Self& self() const { return static_cast<const Self&>(*this); }
};

class Tween : public BasicTween<Tween> {
  public:
    Tween() = default;

    // The curve the value follows (kDefaultEase unless set).
    const Tween& SetEase(Ease ease) const;

    // World position.
    static Tween Move(GameObject* target, const Vec3& position, float duration);
    static Tween LocalMove(GameObject* target, const Vec3& position, float duration);
    // One axis of the local position; the other two stay free for other code.
    static Tween LocalMoveX(GameObject* target, float x, float duration);
    static Tween LocalMoveY(GameObject* target, float y, float duration);
    static Tween LocalMoveZ(GameObject* target, float z, float duration);
    // Local scale.
    static Tween Scale(GameObject* target, const Vec3& scale, float duration);
    static Tween Scale(GameObject* target, float uniform, float duration);
    // World and local rotation, to Euler angles in degrees.
    static Tween Rotate(GameObject* target, const Vec3& euler, float duration,
                        RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(GameObject* target, const Vec3& euler, float duration,
                             RotateMode mode = RotateMode::Shortest);

    // Any value: `getter` reads the start value when the tween starts, `setter`
    // writes each frame's value. T is what the getter returns (float, Vec2,
    // Vec3, Color, Quat). Fades, colour and fill tweens are built on this.
    template <class Getter, class Setter,
              class T = std::remove_cvref_t<std::invoke_result_t<Getter&>>>
    requires Tweenable<T> && std::invocable<Setter&, const T&>
    static Tween To(Object* target, Getter getter, Setter setter,
                    const std::type_identity_t<T>& end, float duration);

  private:
    friend class TweenManager;
    explicit Tween(std::weak_ptr<detail::TweenCore> core) : BasicTween(std::move(core)) {}
};

// Tweens, intervals and callbacks laid out on one timeline and played as one
// tween. A sequence has no ease of its own: its children keep theirs. Tweens
// placed in a sequence are driven by it (put them in on the frame they are
// made, before they start); their own pause and timing calls no longer apply.
// Items are placed before the sequence starts; later placements are refused.
class Sequence : public BasicTween<Sequence> {
  public:
    Sequence() = default;

    // A sequence on the target's scene; it stops quietly once `target` is destroyed.
    static Sequence Create(Object* target);

    // At the current end of the timeline.
    const Sequence& Append(const TweenHandle& tween) const;
    // At the same time as the item placed last.
    const Sequence& Join(const TweenHandle& tween) const;
    // At `time` seconds from the start of the sequence.
    const Sequence& Insert(float time, const TweenHandle& tween) const;
    // Lengthens the timeline by `seconds`.
    const Sequence& AppendInterval(float seconds) const;
    const Sequence& AppendCallback(std::function<void()> callback) const;
    const Sequence& InsertCallback(float time, std::function<void()> callback) const;

  private:
    friend class TweenManager;
    explicit Sequence(std::weak_ptr<detail::TweenCore> core) : BasicTween(std::move(core)) {}
    std::shared_ptr<detail::SequenceCore> LiveSequence() const;
};

namespace detail {
// Makes a tween on the manager of the target's scene; `kind` names it in log
// lines. An inactive handle, logged, when there is no target or its scene has
// no tween manager (the driver is then not used, and may be null).
Tween StartOnScene(std::string_view kind, Object* target, float duration,
                   std::unique_ptr<TweenDriver> driver);
}  // namespace detail

template <class Getter, class Setter, class T>
requires Tweenable<T> && std::invocable<Setter&, const T&> Tween
Tween::To(Object* target, Getter getter, Setter setter, const std::type_identity_t<T>& end,
          float duration) {
    return detail::StartOnScene("Tween::To", target, duration,
                                std::make_unique<detail::ValueDriver<T, Getter, Setter>>(
                                    std::move(getter), std::move(setter), end));
}

}  // namespace engine
