#pragma once
// Runs one callback of many (a queued job, a task, a listener): an exception
// it throws is logged, naming `who`, instead of escaping, so the caller's
// other callbacks still run.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log/log.h"

namespace engine {

template <class Work>
void RunContained(std::string_view who, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& error) {
        Log::Error(std::string(who) + ": a callback threw (" + error.what() +
                   "); the others still run");
    } catch (...) {
        Log::Error(std::string(who) + ": a callback threw; the others still run");
    }
}

}  // namespace engine
