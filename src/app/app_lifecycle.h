#pragma once
// What the app does when the platform's lifecycle changes: one log line each,
// and the player's data saved when the focus goes and when the game quits, so
// nothing is lost if the process ends while the window is in the background.
// In a level, losing the focus or being minimised also presses the HUD's
// pause, so the song does not run on while nobody watches; a focus loss also
// holds the level for the focus, which only the focus coming back lifts.

#include "engine/window/window.h"

namespace tempolane {

// `pauseTheLevel` false leaves a level running (a screenshot run, which nobody plays).
void OnAppLifecycle(engine::Lifecycle event, bool pauseTheLevel = true);

}  // namespace tempolane
