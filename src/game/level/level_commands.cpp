/*
 * Carries level commands over the text event bus and back. A send turns the kind into its name,
 * puts it with an optional value into a reused argument list and dispatches that. On the other
 * side, a listener added here decodes the payload and calls its handler only when a known command
 * comes out. Both directions read the same name table, so they can't disagree on the spelling.
 */
#include "game/level/level_commands.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/log/log.h"

namespace tempolane::command {

namespace {

// A new command needs an entry here and a larger array size. Without the entry its name is sent as
// "" and decoding rejects it.
constexpr std::array<std::pair<Command, const char*>, 12> kNames{{
    {Command::Hit, "Hit"},
    {Command::Miss, "Miss"},
    {Command::Damage, "Damage"},
    {Command::HitCoin, "HitCoin"},
    {Command::ChangeColor, "ChangeColor"},
    {Command::PlayerMove, "PlayerMove"},
    {Command::GameStart, "GameStart"},
    {Command::Pause, "Pause"},
    {Command::Continue, "Continue"},
    {Command::Restart, "Restart"},
    {Command::BackHome, "BackHome"},
    {Command::Revive, "Revive"},
}};

// One argument list for each send under way (a listener may send again),
// kept from send to send, so a command costs no allocation.
std::vector<std::unique_ptr<GameEventArgs>> keptArgs;
// Doubles as the index of the next free list: 0 when idle, 1 while one send is being handled, so a
// send made from inside a listener takes list 1 and leaves list 0 as it was.
size_t sendsUnderWay = 0;

void Dispatch(Command kind, const GameEventValue* value) {
    // Growing the vector moves only the pointers, not the lists, so the reference an outer send
    // holds stays valid while a nested one adds a list.
    if (sendsUnderWay == keptArgs.size()) {
        keptArgs.push_back(std::make_unique<GameEventArgs>());
        keptArgs.back()->reserve(2);  // the name and one argument
    }
    GameEventArgs& args = *keptArgs[sendsUnderWay++];
    // Gives the list back on every way out of the function, also when a listener throws. A missed
    // decrement would shift all later sends to higher lists.
    struct Leave {
        ~Leave() { --sendsUnderWay; }
    } leave;
    args.clear();
    args.emplace_back(std::in_place_type<std::string>, NameOf(kind));
    if (value) args.push_back(*value);
    EventManager::Dispatch(events::kGameEvent, args);
}

std::optional<Command> KindOf(std::string_view name) {
    for (const auto& [kind, text] : kNames)
        if (name == text) return kind;
    return std::nullopt;
}

// A value as sent (a number), or as a bridge sends it (text: "1.5", "2").
float FloatOf(const GameEventValue& value) {
    if (auto* number = std::get_if<float>(&value)) return *number;
    if (auto* number = std::get_if<int>(&value)) return static_cast<float>(*number);
    return std::strtof(std::get<std::string>(value).c_str(), nullptr);
}

// Fractions are cut toward zero: 2.9 gives 2, and the text "1.5" gives 1. Text that doesn't start
// with a number gives 0.
int IntOf(const GameEventValue& value) {
    if (auto* number = std::get_if<int>(&value)) return *number;
    if (auto* number = std::get_if<float>(&value)) return static_cast<int>(*number);
    return std::atoi(std::get<std::string>(value).c_str());
}

void WarnOnce(const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(what).second)
        engine::Log::Warning("GameEvent: " + what + " is not a level command; it is ignored");
}

}  // namespace

void Send(Command kind) {
    Dispatch(kind, nullptr);
}
void Send(Command kind, float value) {
    const GameEventValue number = value;
    Dispatch(kind, &number);
}
void Send(Command kind, int value) {
    const GameEventValue number = value;
    Dispatch(kind, &number);
}

bool IsContact(Command kind) {
    // There is no default case, so a compiler with switch warnings on points out a new command
    // that isn't sorted here. The last return only serves values outside the enum.
    switch (kind) {
        case Command::Hit:
        case Command::Miss:
        case Command::Damage:
        case Command::HitCoin:
        case Command::ChangeColor:
            return true;
        case Command::PlayerMove:
        case Command::GameStart:
        case Command::Pause:
        case Command::Continue:
        case Command::Restart:
        case Command::BackHome:
        case Command::Revive:
            return false;
    }
    return false;
}

const char* NameOf(Command kind) {
    for (const auto& [known, text] : kNames)
        if (known == kind) return text;
    return "";
}

std::optional<LevelCommand> Decode(const GameEventArgs& args) {
    const std::string* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
    if (!name) {
        WarnOnce("a payload without a name");
        return std::nullopt;
    }
    std::optional<Command> kind = KindOf(*name);
    if (!kind) {
        WarnOnce("\"" + *name + "\"");
        return std::nullopt;
    }
    LevelCommand command{*kind};
    // Only these two kinds read item 1; with any other kind a value is accepted and ignored.
    if (args.size() > 1) {
        if (*kind == Command::PlayerMove) command.value = FloatOf(args[1]);
        if (*kind == Command::ChangeColor) command.colour = IntOf(args[1]);
    }
    return command;
}

ListenerId Listen(const engine::Object* owner, std::function<void(const LevelCommand&)> handle) {
    return EventManager::AddListener<GameEventArgs>(
        events::kGameEvent,
        [handle = std::move(handle)](const GameEventArgs& args) {
            if (std::optional<LevelCommand> command = Decode(args)) handle(*command);
        },
        owner);
}

}  // namespace tempolane::command
