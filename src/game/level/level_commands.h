#pragma once
// The level commands. On the bus they stay text: a "GameEvent" payload whose
// item 0 is the command's name and item 1 its value. Inside the game they are
// typed: sent by kind, decoded once, handled by a switch.

#include <functional>
#include <optional>
#include <string_view>

#include "core/event_manager.h"
#include "core/event_text.h"

namespace tempolane {

enum class Command {
    Hit,
    Miss,
    Damage,
    HitCoin,
    ChangeColor,
    PlayerMove,
    GameStart,
    Pause,
    Continue,
    Restart,
    BackHome,
    Revive,
};

// One decoded command: the car's new x for PlayerMove, the colour index for
// ChangeColor; a payload without a value reads 0, as the bus always read it.
struct LevelCommand {
    Command kind = Command::Hit;
    float value = 0.0f;
    int colour = 0;
};

namespace command {

// What the road's objects report when the car (or the miss trigger) reaches them.
bool IsContact(Command kind);

// The command's name on the bus ("Hit", "PlayerMove", ...).
const char* NameOf(Command kind);

// A payload read once: its name, and a value given as a number or as text.
// Unknown names and payloads that are not commands are logged, once per name.
std::optional<LevelCommand> Decode(const GameEventArgs& args);

void Send(Command kind);
void Send(Command kind, float value);
void Send(Command kind, int value);

// Calls `handle` with every level command that the bus carries, for as long
// as `owner` lives (null: for as long as the bus).
ListenerId Listen(const engine::Object* owner, std::function<void(const LevelCommand&)> handle);

}  // namespace command
}  // namespace tempolane
