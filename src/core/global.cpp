/*
 * Each game context has its own Global, made on first use.
 */
#include "core/global.h"

#include "core/game_context.h"

namespace tempolane {

Global& Global::Instance() {
    return GameContext::Current().Get<Global>();
}

}  // namespace tempolane
