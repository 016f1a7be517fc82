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
    if (!owner || !callback) return callback;
    return [guarded = OwnedCallback(owner, std::move(callback))] { guarded(); };
}

}  // namespace

namespace detail {
Tween StartOnScene(Object* target, float duration, std::unique_ptr<TweenDriver> driver) {
    TweenManager* tweens = ManagerOf("Tween::To", target);
    return tweens ? tweens->Start("Tween::To", target, duration, std::move(driver)) : Tween{};
}
}  // namespace detail

// --- TweenHandle ----------------------------------------------------------

std::shared_ptr<detail::TweenCore> TweenHandle::Live() const {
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
    auto core = Live();
    return core ? static_cast<float>(core->duration()) : 0.0f;
}

void TweenHandle::Kill(bool complete) const {
    if (auto core = Live()) core->Kill(complete);
}

// --- BasicTween -----------------------------------------------------------

template <class Self>
const Self& BasicTween<Self>::SetDelay(float seconds) const {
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
    if (auto core = Live()) core->SetPaused(true);
    return self();
}

template <class Self>
const Self& BasicTween<Self>::Play() const {
    if (auto core = Live()) core->SetPaused(false);
    return self();
}

template class BasicTween<Tween>;
template class BasicTween<Sequence>;

// --- Tween ----------------------------------------------------------------

const Tween& Tween::SetEase(Ease ease) const {
    // A Tween handle is only ever made for a Tweener.
    if (auto core = Live()) static_cast<detail::Tweener&>(*core).SetEase(ease);
    return *this;
}

Tween Tween::Move(GameObject* target, const Vec3& position, float duration) {
    TweenManager* tweens = ManagerOf("Tween::Move", target);
    return tweens ? tweens->Move(target, position, duration) : Tween{};
}

Tween Tween::LocalMove(GameObject* target, const Vec3& position, float duration) {
    TweenManager* tweens = ManagerOf("Tween::LocalMove", target);
    return tweens ? tweens->LocalMove(target, position, duration) : Tween{};
}

Tween Tween::LocalMoveX(GameObject* target, float x, float duration) {
    TweenManager* tweens = ManagerOf("Tween::LocalMoveX", target);
    return tweens ? tweens->LocalMoveX(target, x, duration) : Tween{};
}

Tween Tween::LocalMoveY(GameObject* target, float y, float duration) {
    TweenManager* tweens = ManagerOf("Tween::LocalMoveY", target);
    return tweens ? tweens->LocalMoveY(target, y, duration) : Tween{};
}

Tween Tween::LocalMoveZ(GameObject* target, float z, float duration) {
    TweenManager* tweens = ManagerOf("Tween::LocalMoveZ", target);
    return tweens ? tweens->LocalMoveZ(target, z, duration) : Tween{};
}

Tween Tween::Scale(GameObject* target, const Vec3& scale, float duration) {
    TweenManager* tweens = ManagerOf("Tween::Scale", target);
    return tweens ? tweens->Scale(target, scale, duration) : Tween{};
}

Tween Tween::Scale(GameObject* target, float uniform, float duration) {
    TweenManager* tweens = ManagerOf("Tween::Scale", target);
    return tweens ? tweens->Scale(target, uniform, duration) : Tween{};
}

Tween Tween::Rotate(GameObject* target, const Vec3& euler, float duration, RotateMode mode) {
    TweenManager* tweens = ManagerOf("Tween::Rotate", target);
    return tweens ? tweens->Rotate(target, euler, duration, mode) : Tween{};
}

Tween Tween::LocalRotate(GameObject* target, const Vec3& euler, float duration, RotateMode mode) {
    TweenManager* tweens = ManagerOf("Tween::LocalRotate", target);
    return tweens ? tweens->LocalRotate(target, euler, duration, mode) : Tween{};
}

// --- Sequence -------------------------------------------------------------

Sequence Sequence::Create(Object* target) {
    TweenManager* tweens = ManagerOf("Sequence::Create", target);
    return tweens ? tweens->CreateSequence(target) : Sequence{};
}

std::shared_ptr<detail::SequenceCore> Sequence::LiveSequence() const {
    // A Sequence handle is only ever made for a SequenceCore.
    return std::static_pointer_cast<detail::SequenceCore>(Live());
}

const Sequence& Sequence::Append(const TweenHandle& tween) const {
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
    if (auto s = LiveSequence())
        s->Place(detail::SequenceCore::Placement::Insert, time, tween.core_.lock(), "Insert");
    return *this;
}

const Sequence& Sequence::AppendInterval(float seconds) const {
    if (auto s = LiveSequence()) s->AppendInterval(seconds);
    return *this;
}

const Sequence& Sequence::AppendCallback(std::function<void()> callback) const {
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
