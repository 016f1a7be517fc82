/*
 * Writes log lines to stderr and copies each one into every live LogCapture. Write holds g_mutex
 * for the whole call, which keeps lines in one order and the capture list stable while it is
 * walked. Each capture guards its own lines with a second mutex, so reading one does not block the
 * list. The lock order is g_mutex first, then the capture's mutex_; code holding either must not
 * log, as neither mutex is recursive.
 */
#include "engine/log/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

std::mutex g_mutex;
std::vector<LogCapture*> g_captures;
// Atomic because SetEchoLevel stores to it without taking g_mutex.
std::atomic<LogLevel> g_echoLevel{LogLevel::Info};

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    if (level >= g_echoLevel.load()) {
        // A string_view need not end in a NUL, so the length is passed along with the pointer.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    for (auto* capture : g_captures) capture->Append(level, text);
}

void Log::SetEchoLevel(LogLevel level) {
    g_echoLevel = level;
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so a capture cannot vanish while a line is being appended to
    // it.
    std::lock_guard lock(g_mutex);
    std::erase(g_captures, this);
}

void LogCapture::Append(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    // Returns a copy made under the lock; lines logged later do not show up in it.
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
