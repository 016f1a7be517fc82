// Level commands: typed inside, text on the bus. Every kind goes out under its
// name and comes back as itself; a value comes back whether it was sent as a
// number or, as a bridge sends it, as text; what is not a command is dropped.

#include "game/level/level_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_test.h"

namespace {

using tempolane::Command;
using tempolane::GameEventArgs;
using tempolane::LevelCommand;
namespace command = tempolane::command;

class LevelCommands : public testsupport::GameTest {
  protected:
    LevelCommands() { Restart(); }
};

TEST_F(LevelCommands, EveryKindGoesOutUnderItsNameAndComesBackAsItself) {
    const std::vector<std::pair<Command, std::string>> names = {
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
    };
    std::vector<std::string> onTheBus;
    tempolane::EventManager::AddListener<GameEventArgs>(
        tempolane::events::kGameEvent, [&onTheBus](const GameEventArgs& args) {
            onTheBus.push_back(std::get<std::string>(args.at(0)));
        });
    std::vector<Command> decoded;
    command::Listen(nullptr, [&decoded](const LevelCommand& c) { decoded.push_back(c.kind); });
    for (const auto& [kind, name] : names) command::Send(kind);
    ASSERT_EQ(onTheBus.size(), names.size());
    ASSERT_EQ(decoded.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(onTheBus[i], names[i].second);
        EXPECT_EQ(decoded[i], names[i].first) << names[i].second;
    }
}

TEST_F(LevelCommands, ValuesComeBackAsNumbersOrFromTheirText) {
    struct Case {
        GameEventArgs payload;
        float value;
        int colour;
    };
    const Case cases[] = {
        {{"PlayerMove", 1.2345678f}, 1.2345678f, 0},
        {{"PlayerMove", std::string("-2.5")}, -2.5f, 0},
        {{"PlayerMove", 2}, 2.0f, 0},
        {{"PlayerMove"}, 0.0f, 0},
        {{"ChangeColor", 3}, 0.0f, 3},
        {{"ChangeColor", std::string("2")}, 0.0f, 2},
    };
    for (const Case& c : cases) {
        std::optional<LevelCommand> decoded = command::Decode(c.payload);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->value, c.value);
        EXPECT_EQ(decoded->colour, c.colour);
    }
}

// A listener that sends while a command goes out leaves the first command whole
// for the listeners after it.
TEST_F(LevelCommands, ACommandSentFromAListenerLeavesTheFirstWhole) {
    std::vector<std::pair<Command, float>> heard;
    command::Listen(nullptr, [](const LevelCommand& c) {
        if (c.kind == Command::PlayerMove) command::Send(Command::ChangeColor, 2);
    });
    command::Listen(nullptr, [&heard](const LevelCommand& c) {
        heard.emplace_back(c.kind, c.kind == Command::ChangeColor ? c.colour : c.value);
    });
    command::Send(Command::PlayerMove, 1.5f);
    command::Send(Command::Hit);
    const std::vector<std::pair<Command, float>> expected = {
        {Command::ChangeColor, 2.0f}, {Command::PlayerMove, 1.5f}, {Command::Hit, 0.0f}};
    EXPECT_EQ(heard, expected);
}

TEST_F(LevelCommands, WhatIsNotACommandIsDropped) {
    const GameEventArgs notCommands[] = {{}, {"Jump"}, {"hit"}, {3, "Hit"}};
    for (const GameEventArgs& payload : notCommands) EXPECT_FALSE(command::Decode(payload));
}

}  // namespace
