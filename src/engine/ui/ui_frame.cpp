#include "engine/ui/ui_frame.h"

namespace engine {

void ExtractUi(Scene&, ScreenSize, UiFrame& ui) {
    ui.Clear();
}

}  // namespace engine
