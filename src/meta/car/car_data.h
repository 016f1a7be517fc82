#pragma once
// One car of the garage as the car list describes it, with the player's
// progress on it copied in from the car manager's maps; and the cards of one
// car that a card roll hands out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fields.h"

namespace tempolane {

struct CarData {
    int id = 0;
    std::string carName;  // also the analytics value of "car_name"
    std::string carIcon;  // sprite "Assets/Sprite/Cars/" + carIcon + ".png"
    std::string carModel;
    std::string carLevel;  // grade: "C", "B", "A" or "S"
    int needCard = 0;      // cards needed to unlock
    int totalOil = 0;      // fuel capacity in units
    int HPBuffs = 0;       // hearts at the start of a level
    float coinBuffs = 0.0f;
    float notesBuffs = 0.0f;
    std::string desc;
    std::string tips;
    // Progress, set from the car manager's maps.
    int curOil = 0;
    int ownCard = 0;
    bool isUnlock = false;
    bool isSelected = false;

    bool HasEnoughCards() const { return ownCard >= needCard; }

    // The listed members of one car-list element.
    static CarData From(const engine::Fields& fields);
};

// Cards for one car; id -1 is a card that found no locked car to go to.
struct CarCardData {
    int id = -1;
    int cardNum = 0;

    bool operator==(const CarCardData&) const = default;
};

}  // namespace tempolane
