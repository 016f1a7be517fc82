#pragma once
// The one shared record of values that several parts of the game read and
// write directly: level colours, song order, the chosen song and car, the
// forward speed, the current colour and the run-state flags of the level.
// It is not saved; what must survive a restart is also in the store.

#include <array>
#include <string>
#include <vector>

namespace tempolane {

class Global {
  public:
    static Global& Instance();

    // Colour texts "#RRGGBB", indexed by colour index 0..3.
    std::array<std::string, 4> fogColors{"#4A8AD6", "#be49d1", "#4FD548", "#674BDE"};
    std::array<std::string, 4> scoreColors{"#4BCAD6", "#FFB9F9", "#DDFFCC", "#DCBDFF"};
    std::vector<int> songSort{1, 2, 3, 4, 5};
    int interType = 1;
    int nextPosition = 1;
    int isGuide = 0;
    int guideId = -1;
    int selectCarId = 1;
    int showCarId = 1;
    int musicId = -1;
    // World units per second, and the chart's length scale: a second of song is `speed` units.
    int speed = 70;
    int nowColor = 0;  // the colour the car has taken at the last gate it passed
    bool isAnimation = false;
    bool isNewGame = true;
    bool isGaming = false;
    bool isPause = false;
    bool isGameOver = false;
};

}  // namespace tempolane
