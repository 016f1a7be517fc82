/*
 * Opens libaubio at run time and fills a table of function pointers from it. Get is the way in:
 * its first call runs Load, and later calls give back the stored table or the stored reason for
 * failure.
 */
#include "importer/aubio_library.h"

#include <dlfcn.h>

#include <mutex>

namespace tempolane::importer {

namespace {

// The soname the -dev package's libaubio.so points at.
constexpr const char* kSoname = "libaubio.so.5";

struct Loaded {
    AubioLibrary library;
    std::string why;  // empty when every function was found
};

template <class F>
bool Bind(void* handle, const char* name, F& out, std::string& why) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    // Only the first missing name is kept, because `why` is no longer empty for later calls; their
    // pointers are still looked up.
    if (!out && why.empty()) why = std::string(kSoname) + " has no " + name;
    return out != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Kept open for the life of the process: the trackers may be made again.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        loaded.why = std::string(kSoname) + " cannot be loaded (" + (error ? error : "?") + ")";
        return loaded;
    }
    AubioLibrary& l = loaded.library;
    std::string& why = loaded.why;
    Bind(handle, "new_aubio_tempo", l.newTempo, why);
    Bind(handle, "aubio_tempo_do", l.tempoDo, why);
    Bind(handle, "aubio_tempo_get_last_s", l.tempoLastS, why);
    Bind(handle, "del_aubio_tempo", l.deleteTempo, why);
    Bind(handle, "new_aubio_onset", l.newOnset, why);
    Bind(handle, "aubio_onset_do", l.onsetDo, why);
    Bind(handle, "aubio_onset_get_last_s", l.onsetLastS, why);
    Bind(handle, "aubio_onset_get_descriptor", l.onsetDescriptor, why);
    Bind(handle, "aubio_onset_set_minioi_ms", l.onsetSetMinioiMs, why);
    Bind(handle, "del_aubio_onset", l.deleteOnset, why);
    Bind(handle, "new_fvec", l.newFvec, why);
    Bind(handle, "del_fvec", l.deleteFvec, why);
    return loaded;
}

}  // namespace

const AubioLibrary* AubioLibrary::Get(std::string& why) {
    static std::once_flag once;
    static Loaded loaded;
    // Callers that arrive during the load wait here until it ends, so `loaded` can be read below
    // without a lock. A failure is stored too, so the library is not tried again in this process.
    std::call_once(once, [] { loaded = Load(); });
    why = loaded.why;
    return why.empty() ? &loaded.library : nullptr;
}

}  // namespace tempolane::importer
