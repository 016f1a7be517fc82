#pragma once
// The level commands: item 0 of every "GameEvent" payload.

#include <string>

#include "core/event_manager.h"
#include "core/event_text.h"

namespace tempolane::command {

inline constexpr const char* kHit = "Hit";
inline constexpr const char* kMiss = "Miss";
inline constexpr const char* kDamage = "Damage";
inline constexpr const char* kHitCoin = "HitCoin";
inline constexpr const char* kChangeColor = "ChangeColor";
inline constexpr const char* kPlayerMove = "PlayerMove";
inline constexpr const char* kGameStart = "GameStart";
inline constexpr const char* kPause = "Pause";
inline constexpr const char* kContinue = "Continue";
inline constexpr const char* kRestart = "Restart";
inline constexpr const char* kBackHome = "BackHome";
inline constexpr const char* kRevive = "Revive";

inline void Send(const char* name) {
    EventManager::Dispatch(events::kGameEvent, GameEventArgs{name});
}
inline void Send(const char* name, GameEventValue argument) {
    EventManager::Dispatch(events::kGameEvent, GameEventArgs{name, std::move(argument)});
}

// Item `index` of a payload as text ("" when absent), the form handlers read.
std::string TextOf(const GameEventArgs& args, size_t index);

}  // namespace tempolane::command
