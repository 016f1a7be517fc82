#pragma once
// Serves the archive on the device: keeps it in one preferences entry and
// saves the preferences on every change. The facade starts it in Init; the
// game itself does not use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "platform/cloud_archive.h"

namespace tempolane {

class LocalHostCloudArchiveServer : public engine::ComponentOf<LocalHostCloudArchiveServer> {
  public:
    static constexpr const char* KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY =
        "BRISOL_SDK_KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY";
    static constexpr const char* kObjectName = "本地云存档模拟";

    // The server started last in this game context, while it lives.
    static LocalHostCloudArchiveServer* Instance();

    LocalHostCloudArchive Cloud;  // the archive as stored
    LocalHostCloudArchive Cache;  // a working copy for the automatic sync
    float AutoSyncTime = 0.0f;
    bool IsRunning = false;
    bool Modify = false;
    float CurrentTime = 0.0f;

    // Reads the archive from the preferences. An interval below 1 second becomes 5.
    void StartServer(float interval);

    // Stores one entry and saves at once; the reason when it is refused or
    // the preferences cannot be saved (also logged as an error), and then
    // nothing is stored.
    std::optional<std::string> SetData(const std::string& key, int64_t version,
                                       const std::string& content);
    // A key that was never stored gives version 0 and empty content.
    CloudArchiveGetDateResult GetData(std::string_view key) const;
    CloudArchiveGetKeysResult GetKeys() const;
    // Writes the archive to the preferences now; false when they could not be saved.
    bool UploadSync();

  private:
    bool Write();

    // The automatic sync (AutoSyncTime, CurrentTime, Modify) only runs in a
    // test mode that StartServer clears, so nothing happens between calls.
    bool testMode_ = true;
};

}  // namespace tempolane
