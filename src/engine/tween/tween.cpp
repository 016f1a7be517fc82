/*
 * Turns calls such as Move, Scale and Rotate into running tweens and forwards the fluent set-up
 * calls to them. A static builds a driver around the target's transform, StartOnScene finds the
 * tween manager of the target's scene and gives it the driver, and the caller receives a weak
 * handle. Later calls lock that handle through Live and do nothing once the tween is inactive, so
 * even a start that failed can be chained. Sequence calls work the same way, but also pass on the
 * core of the tween being placed, and the sequence core decides whether to accept it.
 */
#include "engine/tween/tween.h"

#include <string>

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/signal.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

// The tween manager of the scene that `target` lives in.
TweenManager* ManagerOf(std::string_view kind, const Object* target) {
    // Stays null for a null target, since dynamic_cast of null gives null, and for a component
    // that has no game object yet; the two cases are told apart below by their log lines.
    const Scene* scene = nullptr;
    if (auto* object = dynamic_cast<const GameObject*>(target)) scene = &object->scene();
    if (auto* component = dynamic_cast<const Component*>(target);
        component && component->gameObject())
        scene = &component->scene();
    if (!target) {
        Log::Warning(std::string(kind) + ": no target (no tween made)");
        return nullptr;
    }
    TweenManager* tweens = scene ? scene->Get<TweenManager>() : nullptr;
    if (!tweens)
        Log::Error(std::string(kind) + ": the target's scene has no tween manager (no tween made)");
    return tweens;
}

// With an owner, the callback is skipped once that owner is gone.
std::function<void()> GuardedBy(const Object* owner, std::function<void()> callback) {
    // An empty callback is returned as it is. Wrapped in the lambda it would count as set, and the
    // emptiness test in TweenCore::Fire would no longer skip it.
    if (!owner || !callback) return callback;
    return [guarded = OwnedCallback(owner, std::move(callback))] { guarded(); };
}

// T has to be named by the caller, as in Drive<Vec3>(...), while the getter and setter types are
// deduced, because lambda types cannot be written out.
template <class T, class Getter, class Setter>
std::unique_ptr<detail::TweenDriver> Drive(Getter getter, Setter setter, const T& end) {
    return std::make_unique<detail::ValueDriver<T, Getter, Setter>>(std::move(getter),
                                                                    std::move(setter), end);
}

// The transform kinds: `make` builds the driver from the target's transform
// (only when there is a target). Drivers may hold the transform raw: they are
// only used while the target lives.
template <class MakeDriver>
Tween OnTransform(std::string_view kind, GameObject* target, float duration, MakeDriver make) {
    // `make` runs right here, before the call returns, so the callers' lambdas may capture their
    // arguments by reference. The getters and setters they build run in later frames and must
    // capture the transform pointer by value.
    std::unique_ptr<detail::TweenDriver> driver = target ? make(&target->transform()) : nullptr;
    return detail::StartOnScene(kind, target, duration, std::move(driver));
}

// Local position with one axis driven; the other two are read fresh each frame.
std::unique_ptr<detail::TweenDriver> DriveAxis(Transform* t, int axis, float end) {
    return Drive<float>([t, axis] { return t->localPosition()[axis]; },
                        [t, axis](float value) {
                            // Reading the whole position again just before writing lets tweens on
                            // different axes run together. With LocalMoveX and LocalMoveY on one
                            // object, each keeps what the other wrote in the same frame; a
                            // position stored at the start would undo it.
                            Vec3 p = t->localPosition();
                            p[axis] = value;
                            t->SetLocalPosition(p);
                        },
                        end);
}

// Turns along the shorter arc; the end is written as the Euler angles
// themselves, so it is exactly what setting those angles gives.
class RotationDriver final : public detail::TweenDriver {
  public:
    RotationDriver(Transform* t, bool world, const Vec3& euler)
        : t_(t), world_(world), endEuler_(euler), end_(FromEuler(euler)) {}

    // Reads the start in the same space, world or local, that Set writes to; mixing them would
    // make an object under a rotated parent jump on the first frame.
    void Capture() override { start_ = world_ ? t_->rotation() : t_->localRotation(); }
    void Apply(float eased) override {
        // Exact comparison works because the easing curves give exactly 0 and 1 at their ends. At
        // 1 the Euler angles are written, at 0 the captured start without any interpolation, and
        // values in between, overshoot included, go through TweenLerp.
        if (eased != 1.0f) {
            Set(eased == 0.0f ? start_ : TweenLerp(start_, end_, eased));
        } else if (world_) {
            t_->SetEulerAngles(endEuler_);
        } else {
            t_->SetLocalEulerAngles(endEuler_);
        }
    }

  private:
    void Set(const Quat& q) {
        if (world_) {
            t_->SetRotation(q);
        } else {
            t_->SetLocalRotation(q);
        }
    }
    Transform* t_;
    bool world_;
    Vec3 endEuler_;
    Quat start_ = IdentityQuat();
    Quat end_;
};

}  // namespace

namespace detail {
// Shared by the transform kinds and Tween::To. Without a manager the driver is destroyed unused
// and an empty handle comes back, so the caller's chained set-up calls have no effect.
Tween StartOnScene(std::string_view kind, Object* target, float duration,
                   std::unique_ptr<TweenDriver> driver) {
    TweenManager* tweens = ManagerOf(kind, target);
    return tweens ? tweens->Start(kind, target, duration, std::move(driver)) : Tween{};
}
}  // namespace detail

// --- TweenHandle ----------------------------------------------------------

std::shared_ptr<detail::TweenCore> TweenHandle::Live() const {
    // The returned pointer shares ownership, so the core stays valid for the whole of the calling
    // method. A core that still exists but was killed or has ended is reported as null too.
    auto core = core_.lock();
    return core && core->IsActive() ? core : nullptr;
}

bool TweenHandle::IsActive() const {
    return Live() != nullptr;
}

bool TweenHandle::IsPlaying() const {
    auto core = Live();
    return core && core->IsPlaying();
}

float TweenHandle::duration() const {
    // For a sequence this is the length laid out so far, which grows as items are placed.
    auto core = Live();
    return core ? static_cast<float>(core->duration()) : 0.0f;
}

void TweenHandle::Kill(bool complete) const {
    // Completing may run user callbacks; the pointer held here keeps the core alive until they and
    // Kill have returned.
    if (auto core = Live()) core->Kill(complete);
}

// --- BasicTween -----------------------------------------------------------

template <class Self>
const Self& BasicTween<Self>::SetDelay(float seconds) const {
    // The handle is const but the shared core is not, so every copy of the handle sees the change.
    if (auto core = Live()) core->SetDelay(seconds);
    return self();
}

template <class Self>
const Self& BasicTween<Self>::SetLoops(int count, LoopType type) const {
    if (auto core = Live()) core->SetLoops(count, type);
    return self();
}

template <class Self>
const Self& BasicTween<Self>::SetUnscaled(bool unscaled) const {
    if (auto core = Live()) core->SetUnscaled(unscaled);
    return self();
}

template <class Self>
const Self& BasicTween<Self>::OnStart(std::function<void()> callback, const Object* owner) const {
    // The guard is added here, on top of the core's own check that the target still lives, so the
    // core needs to know nothing about owners.
    if (auto core = Live()) core->SetOnStart(GuardedBy(owner, std::move(callback)));
    return self();
}

template <class Self>
const Self& BasicTween<Self>::OnUpdate(std::function<void()> callback, const Object* owner) const {
    if (auto core = Live()) core->SetOnUpdate(GuardedBy(owner, std::move(callback)));
    return self();
}

template <class Self>
const Self& BasicTween<Self>::OnComplete(std::function<void()> callback,
                                         const Object* owner) const {
    if (auto core = Live()) core->SetOnComplete(GuardedBy(owner, std::move(callback)));
    return self();
}

template <class Self>
const Self& BasicTween<Self>::Pause() const {
    // Refused with a warning by the core when the tween sits in a sequence, since the sequence
    // then sets its time.
    if (auto core = Live()) core->SetPaused(true);
    return self();
}

template <class Self>
const Self& BasicTween<Self>::Play() const {
    if (auto core = Live()) core->SetPaused(false);
    return self();
}

// The BasicTween members are defined in this source file, so other files can link only to the
// instantiations listed here. Another handle type built on BasicTween needs its own line.
template class BasicTween<Tween>;
template class BasicTween<Sequence>;

// --- Tween ----------------------------------------------------------------

const Tween& Tween::SetEase(Ease ease) const {
    // A Tween handle is only ever made for a Tweener.
    if (auto core = Live()) static_cast<detail::Tweener&>(*core).SetEase(ease);
    return *this;
}

// World space: the start is read with position() and written with SetPosition, so a parent that
// moves during the tween does not shift the path.
Tween Tween::Move(GameObject* target, const Vec3& position, float duration) {
    return OnTransform("Tween::Move", target, duration, [&](Transform* t) {
        return Drive<Vec3>([t] { return t->position(); }, [t](const Vec3& p) { t->SetPosition(p); },
                           position);
    });
}

Tween Tween::LocalMove(GameObject* target, const Vec3& position, float duration) {
    return OnTransform("Tween::LocalMove", target, duration, [&](Transform* t) {
        return Drive<Vec3>([t] { return t->localPosition(); },
                           [t](const Vec3& p) { t->SetLocalPosition(p); }, position);
    });
}

// The axis index picks the component of the local position: 0 is x, 1 is y and 2 is z.
Tween Tween::LocalMoveX(GameObject* target, float x, float duration) {
    return OnTransform("Tween::LocalMoveX", target, duration,
                       [&](Transform* t) { return DriveAxis(t, 0, x); });
}

Tween Tween::LocalMoveY(GameObject* target, float y, float duration) {
    return OnTransform("Tween::LocalMoveY", target, duration,
                       [&](Transform* t) { return DriveAxis(t, 1, y); });
}

Tween Tween::LocalMoveZ(GameObject* target, float z, float duration) {
    return OnTransform("Tween::LocalMoveZ", target, duration,
                       [&](Transform* t) { return DriveAxis(t, 2, z); });
}

Tween Tween::Scale(GameObject* target, const Vec3& scale, float duration) {
    return OnTransform("Tween::Scale", target, duration, [&](Transform* t) {
        return Drive<Vec3>([t] { return t->localScale(); },
                           [t](const Vec3& s) { t->SetLocalScale(s); }, scale);
    });
}

Tween Tween::Scale(GameObject* target, float uniform, float duration) {
    // Vec3(uniform) puts the same factor on all three axes, so 2 becomes (2, 2, 2).
    return Scale(target, Vec3(uniform), duration);
}

Tween Tween::Rotate(GameObject* target, const Vec3& euler, float duration, RotateMode mode) {
    return OnTransform("Tween::Rotate", target, duration,
                       [&](Transform* t) -> std::unique_ptr<detail::TweenDriver> {
                           // If the y angle reads 350 and the end is 10, Shortest turns 20 degrees
                           // through 0, while Euler runs the number down from 350 to 10, a turn of
                           // 340 degrees. The lambda spells out its return type because the two
                           // branches return different pointer types.
                           if (mode == RotateMode::Shortest)
                               return std::make_unique<RotationDriver>(t, true, euler);
                           return Drive<Vec3>([t] { return t->eulerAngles(); },
                                              [t](const Vec3& e) { t->SetEulerAngles(e); }, euler);
                       });
}

Tween Tween::LocalRotate(GameObject* target, const Vec3& euler, float duration, RotateMode mode) {
    return OnTransform("Tween::LocalRotate", target, duration,
                       [&](Transform* t) -> std::unique_ptr<detail::TweenDriver> {
                           // Same choice as in Rotate, with `false` making the driver read and
                           // write the local rotation.
                           if (mode == RotateMode::Shortest)
                               return std::make_unique<RotationDriver>(t, false, euler);
                           return Drive<Vec3>([t] { return t->localEulerAngles(); },
                                              [t](const Vec3& e) { t->SetLocalEulerAngles(e); },
                                              euler);
                       });
}

// --- Sequence -------------------------------------------------------------

Sequence Sequence::Create(Object* target) {
    // The target decides both which scene's manager runs the sequence and how long the sequence
    // may live; the tweens placed in it keep their own targets.
    TweenManager* tweens = ManagerOf("Sequence::Create", target);
    return tweens ? tweens->CreateSequence(target) : Sequence{};
}

std::shared_ptr<detail::SequenceCore> Sequence::LiveSequence() const {
    // A Sequence handle is only ever made for a SequenceCore.
    return std::static_pointer_cast<detail::SequenceCore>(Live());
}

const Sequence& Sequence::Append(const TweenHandle& tween) const {
    // The argument is locked directly instead of through Live, so an ended, killed or empty tween
    // still reaches Place, which logs the refusal. Through Live they would all arrive as null. The
    // 0.0f is ignored for Append and Join.
    if (auto s = LiveSequence())
        s->Place(detail::SequenceCore::Placement::Append, 0.0f, tween.core_.lock(), "Append");
    return *this;
}

const Sequence& Sequence::Join(const TweenHandle& tween) const {
    if (auto s = LiveSequence())
        s->Place(detail::SequenceCore::Placement::Join, 0.0f, tween.core_.lock(), "Join");
    return *this;
}

const Sequence& Sequence::Insert(float time, const TweenHandle& tween) const {
    // Only Insert uses the time; the core replaces a negative or non-finite one with 0.
    if (auto s = LiveSequence())
        s->Place(detail::SequenceCore::Placement::Insert, time, tween.core_.lock(), "Insert");
    return *this;
}

const Sequence& Sequence::AppendInterval(float seconds) const {
    if (auto s = LiveSequence()) s->AppendInterval(seconds);
    return *this;
}

const Sequence& Sequence::AppendCallback(std::function<void()> callback) const {
    // There is no owner parameter here, so the callback depends only on the sequence and its
    // target being alive. Code that touches another object has to guard that itself.
    if (auto s = LiveSequence())
        s->PlaceCallback(detail::SequenceCore::Placement::Append, 0.0f, std::move(callback),
                         "AppendCallback");
    return *this;
}

const Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) const {
    if (auto s = LiveSequence())
        s->PlaceCallback(detail::SequenceCore::Placement::Insert, time, std::move(callback),
                         "InsertCallback");
    return *this;
}

}  // namespace engine
