/*
 * Keeps one list of tweens and sequences, moves each by the frame's time and lets go of those that
 * have ended or joined a sequence. Making a tween only appends to the list, and entries leave it
 * in the sweep that closes Update. Between sweeps the list can therefore hold dead or nested
 * entries, which the queries filter out themselves.
 */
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
    // The comparison is false for NaN and isfinite turns away infinity, so both become 0, as does
    // a negative duration.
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

}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::Update(float dt) {
    Update(dt, dt);
}

void TweenManager::Update(float dt, float unscaledDt) {
    // A nested call would reach the sweep while the outer loop still holds an index and a raw
    // pointer into the list.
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
    // With three tweens at the start, one added by a callback lands at index 3 and waits for the
    // next frame.
    for (size_t i = 0; i < count; ++i) {
        // Indexed and raw: callbacks may grow the vector, but nothing frees a
        // tween before the sweep below.
        detail::TweenCore* tween = tweens_[i].get();
        tween->Advance(tween->unscaled() ? unscaledDt : dt);
    }
    updating_ = false;
    // A nested tween leaves this list but lives on, as its sequence holds a shared pointer to it.
    std::erase_if(tweens_, [](const auto& t) { return !t->IsActive() || t->nested(); });
}

// The core keeps only a view of `kind`, so the text must outlive the tween.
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

// Returns shared pointers in a list of its own, so a caller can kill tweens whose callbacks grow
// `tweens_`.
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

// Counts the tweens still active when their turn comes; one that an earlier kill has already ended
// adds nothing.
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

// A tween placed in a sequence stays listed until the next sweep, so it has to be left out here.
size_t TweenManager::count() const {
    size_t running = 0;
    for (const auto& tween : tweens_)
        if (tween->IsActive() && !tween->nested()) ++running;
    return running;
}

}  // namespace engine
