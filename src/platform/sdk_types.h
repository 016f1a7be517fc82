#pragma once
// Small shared types of the platform services: event levels, banner places,
// network kinds, callback codes and channel names.

namespace tempolane {

// Travels with every analytics event; the game uses Level_0 for clicks and
// Level_6 for milestones.
enum class EventLevel {
    Level_0 = 0,
    Level_1 = 1,
    Level_2 = 2,
    Level_3 = 3,
    Level_4 = 4,
    Level_5 = 5,
    Level_6 = 6,
    Level_7 = 7,
    Level_8 = 8,
    Level_9 = 9,
    Level_10 = 10,
};

enum class BannerType { Bottom = 0, Top = 1 };

enum class NetworkType { WIFI = 0, _5G = 1, _4G = 2, _3G = 3, _2G = 4, NO = 5, UnKnown = 6 };

enum class CallBackCode { IntersOnClose = 0 };

// Distribution channel codes; this build only ever answers Unknown.
enum class ChannelName { Unknown = -1 };

}  // namespace tempolane
