#pragma once
// The preview state of a song row.

namespace tempolane {

enum class MusicState {
    Loading = 0,
    Playing = 1,
    Pause = 2,
    Idle = 3,
};

}  // namespace tempolane
