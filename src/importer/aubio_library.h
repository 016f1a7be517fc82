#pragma once
// The beat and onset trackers of libaubio, loaded the first time a song is
// imported. Debian's libaubio pulls in the whole of FFmpeg (about 80 shared
// libraries and 15 MB of memory), which a game that only plays its songs
// must not pay for at every start.

#include <aubio/aubio.h>

#include <string>

namespace tempolane::importer {

struct AubioLibrary {
    aubio_tempo_t* (*newTempo)(const char_t*, uint_t, uint_t, uint_t) = nullptr;
    void (*tempoDo)(aubio_tempo_t*, const fvec_t*, fvec_t*) = nullptr;
    smpl_t (*tempoLastS)(const aubio_tempo_t*) = nullptr;
    void (*deleteTempo)(aubio_tempo_t*) = nullptr;
    aubio_onset_t* (*newOnset)(const char_t*, uint_t, uint_t, uint_t) = nullptr;
    void (*onsetDo)(aubio_onset_t*, const fvec_t*, fvec_t*) = nullptr;
    smpl_t (*onsetLastS)(const aubio_onset_t*) = nullptr;
    smpl_t (*onsetDescriptor)(const aubio_onset_t*) = nullptr;
    uint_t (*onsetSetMinioiMs)(aubio_onset_t*, smpl_t) = nullptr;
    void (*deleteOnset)(aubio_onset_t*) = nullptr;
    fvec_t* (*newFvec)(uint_t) = nullptr;
    void (*deleteFvec)(fvec_t*) = nullptr;

    // The library of this process, loaded once (any thread); null with `why`
    // set when it cannot be loaded or lacks a function.
    static const AubioLibrary* Get(std::string& why);
};

}  // namespace tempolane::importer
