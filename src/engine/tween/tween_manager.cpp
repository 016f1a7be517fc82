#include "engine/tween/tween_manager.h"

#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween_core.h"

namespace engine {
namespace {

Tween MissingTarget(std::string_view kind) {
    Log::Warning(std::string(kind) + ": no target; pass the object to animate (no tween made)");
    return {};
}

float CheckedDuration(std::string_view kind, float duration) {
    if (duration >= 0.0f && std::isfinite(duration)) return duration;
    Log::Warning(std::string(kind) +
                 ": the duration must be a finite number of seconds >= 0 (got " +
                 std::to_string(duration) + "); using 0");
    return 0.0f;
}

float CheckedStep(float dt) {
    if (dt >= 0.0f && std::isfinite(dt)) return dt;
    Log::Warning("TweenManager::Update: the frame time must be a finite number >= 0 (got " +
                 std::to_string(dt) + "); using 0");
    return 0.0f;
}

template <class T, class Getter, class Setter>
std::unique_ptr<detail::TweenDriver> Drive(Getter getter, Setter setter, const T& end) {
    return std::make_unique<detail::ValueDriver<T, Getter, Setter>>(std::move(getter),
                                                                    std::move(setter), end);
}

// Local position with one axis driven; the other two are read fresh each frame.
std::unique_ptr<detail::TweenDriver> DriveAxis(Transform* t, int axis, float end) {
    return Drive<float>([t, axis] { return t->localPosition()[axis]; },
                        [t, axis](float value) {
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

    void Capture() override { start_ = world_ ? t_->rotation() : t_->localRotation(); }
    void Apply(float eased) override {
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

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::Update(float dt) {
    Update(dt, dt);
}

void TweenManager::Update(float dt, float unscaledDt) {
    if (updating_) {
        Log::Error(
            "TweenManager::Update: called from a tween callback; ignored (the engine "
            "updates tweens once a frame)");
        return;
    }
    dt = CheckedStep(dt);
    unscaledDt = CheckedStep(unscaledDt);
    updating_ = true;
    // Only the tweens that exist now move this frame; callbacks may add more.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexed and raw: callbacks may grow the vector, but nothing frees a
        // tween before the sweep below.
        detail::TweenCore* tween = tweens_[i].get();
        tween->Advance(tween->unscaled() ? unscaledDt : dt);
    }
    updating_ = false;
    std::erase_if(tweens_, [](const auto& t) { return !t->IsActive() || t->nested(); });
}

Tween TweenManager::Start(std::string_view kind, Object* target, float duration,
                          std::unique_ptr<detail::TweenDriver> driver) {
    if (!target) return MissingTarget(kind);
    auto tween = std::make_shared<detail::Tweener>(target, CheckedDuration(kind, duration),
                                                   std::move(driver));
    tween->SetKind(kind);
    tweens_.push_back(tween);
    return Tween(tween);
}

Tween TweenManager::Add(Object* target, float duration,
                        std::unique_ptr<detail::TweenDriver> driver) {
    if (!driver) {
        Log::Warning("TweenManager::Add: no driver; nothing to animate (no tween made)");
        return {};
    }
    return Start("TweenManager::Add", target, duration, std::move(driver));
}

Sequence TweenManager::CreateSequence(Object* target) {
    if (!target) {
        Log::Warning(
            "Sequence::Create: no target; pass the object the sequence belongs to "
            "(no sequence made)");
        return {};
    }
    auto sequence = std::make_shared<detail::SequenceCore>(target);
    tweens_.push_back(sequence);
    return Sequence(sequence);
}

// The transform kinds are built on the same value driver as To (rotations on
// their own driver). Drivers may hold the transform raw: they are only used
// while the target lives.

Tween TweenManager::Move(GameObject* target, const Vec3& position, float duration) {
    if (!target) return MissingTarget("Tween::Move");
    Transform* t = &target->transform();
    return Start("Tween::Move", target, duration,
                 Drive<Vec3>([t] { return t->position(); },
                             [t](const Vec3& p) { t->SetPosition(p); }, position));
}

Tween TweenManager::LocalMove(GameObject* target, const Vec3& position, float duration) {
    if (!target) return MissingTarget("Tween::LocalMove");
    Transform* t = &target->transform();
    return Start("Tween::LocalMove", target, duration,
                 Drive<Vec3>([t] { return t->localPosition(); },
                             [t](const Vec3& p) { t->SetLocalPosition(p); }, position));
}

Tween TweenManager::LocalMoveX(GameObject* target, float x, float duration) {
    if (!target) return MissingTarget("Tween::LocalMoveX");
    return Start("Tween::LocalMoveX", target, duration, DriveAxis(&target->transform(), 0, x));
}

Tween TweenManager::LocalMoveY(GameObject* target, float y, float duration) {
    if (!target) return MissingTarget("Tween::LocalMoveY");
    return Start("Tween::LocalMoveY", target, duration, DriveAxis(&target->transform(), 1, y));
}

Tween TweenManager::LocalMoveZ(GameObject* target, float z, float duration) {
    if (!target) return MissingTarget("Tween::LocalMoveZ");
    return Start("Tween::LocalMoveZ", target, duration, DriveAxis(&target->transform(), 2, z));
}

Tween TweenManager::Scale(GameObject* target, const Vec3& scale, float duration) {
    if (!target) return MissingTarget("Tween::Scale");
    Transform* t = &target->transform();
    return Start("Tween::Scale", target, duration,
                 Drive<Vec3>([t] { return t->localScale(); },
                             [t](const Vec3& s) { t->SetLocalScale(s); }, scale));
}

Tween TweenManager::Scale(GameObject* target, float uniform, float duration) {
    return Scale(target, Vec3(uniform), duration);
}

Tween TweenManager::Rotate(GameObject* target, const Vec3& euler, float duration, RotateMode mode) {
    if (!target) return MissingTarget("Tween::Rotate");
    Transform* t = &target->transform();
    if (mode == RotateMode::Euler) {
        return Start("Tween::Rotate", target, duration,
                     Drive<Vec3>([t] { return t->eulerAngles(); },
                                 [t](const Vec3& e) { t->SetEulerAngles(e); }, euler));
    }
    return Start("Tween::Rotate", target, duration,
                 std::make_unique<RotationDriver>(t, true, euler));
}

Tween TweenManager::LocalRotate(GameObject* target, const Vec3& euler, float duration,
                                RotateMode mode) {
    if (!target) return MissingTarget("Tween::LocalRotate");
    Transform* t = &target->transform();
    if (mode == RotateMode::Euler) {
        return Start("Tween::LocalRotate", target, duration,
                     Drive<Vec3>([t] { return t->localEulerAngles(); },
                                 [t](const Vec3& e) { t->SetLocalEulerAngles(e); }, euler));
    }
    return Start("Tween::LocalRotate", target, duration,
                 std::make_unique<RotationDriver>(t, false, euler));
}

std::vector<std::shared_ptr<detail::TweenCore>> TweenManager::Find(const Object* target) const {
    std::vector<std::shared_ptr<detail::TweenCore>> found;
    if (!target) return found;
    ObjectId id = target->id();
    auto match = [&](const std::shared_ptr<detail::TweenCore>& tween) {
        if (tween->IsActive() && tween->IsTargeting(id)) found.push_back(tween);
    };
    for (const auto& tween : tweens_) {
        if (tween->nested()) continue;  // reached through its sequence
        match(tween);
        tween->ForEachChild(match);
    }
    return found;
}

size_t TweenManager::KillTweens(const Object* target, bool complete) {
    size_t killed = 0;
    for (const auto& tween : Find(target)) {
        // An earlier kill (or its callbacks) may already have ended this one.
        if (!tween->IsActive()) continue;
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

bool TweenManager::IsTweening(const Object* target) const {
    return !Find(target).empty();
}

size_t TweenManager::count() const {
    size_t running = 0;
    for (const auto& tween : tweens_)
        if (tween->IsActive() && !tween->nested()) ++running;
    return running;
}

}  // namespace engine
