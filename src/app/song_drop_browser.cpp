// The browser build's drop: it has neither the player's music files nor the
// decoders to read them, so every drop is refused with one line.

#include "app/song_drop.h"

#include "engine/log/log.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

namespace {

constexpr float kToastSeconds = 4.0f;
constexpr const char* kCannotImport = "this build cannot import songs";

}  // namespace

SongDrop::SongDrop(engine::Engine& engine, std::filesystem::path songsDir)
    : engine_(engine), songsDir_(std::move(songsDir)) {}

SongDrop::~SongDrop() = default;

void SongDrop::Start(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    engine::Log::Warning(std::string("SongDrop: ") + kCannotImport + "; " + name +
                         " is left as it is");
    if (BrisolSdk::HasInstance())
        BrisolSdk::Instance().ShowToast(kCannotImport, false, kToastSeconds);
}

void SongDrop::Update() {}

}  // namespace tempolane
