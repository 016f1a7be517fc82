#include "engine/fs/durable.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void PersistWrites() {
#ifdef __EMSCRIPTEN__
    // The page mounts the data folder and sets up the flush (web/pre.js); a
    // flush already running is followed by one more, so no save is missed.
    EM_ASM({
        if (Module.tempolanePersist) Module.tempolanePersist();
    });
#endif
}

}  // namespace engine
