#include "platform/local_host_cloud_archive_server.h"

#include "core/game_context.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/scene.h"
#include "engine/log/log.h"

namespace tempolane {

LocalHostCloudArchiveServer* LocalHostCloudArchiveServer::Instance() {
    if (!GameContext::Exists()) return nullptr;
    return GameContext::Current().Registered<LocalHostCloudArchiveServer>();
}

void LocalHostCloudArchiveServer::StartServer(float interval) {
    testMode_ = false;
    // Text that is not JSON leaves the archive empty, and the entry keeps that
    // text until the next successful SetData or UploadSync writes over it, so
    // a damaged archive can still be looked at by hand until then.
    Cloud.FromJson(
        scene().Get<engine::Preferences>()->GetString(KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY));
    if (interval < 1.0f) interval = 5.0f;
    Cache = Cloud;
    CurrentTime = 0.0f;
    AutoSyncTime = interval;
    IsRunning = true;
    Modify = false;
    GameContext::Current().Register(this);
}

std::optional<std::string> LocalHostCloudArchiveServer::SetData(const std::string& key,
                                                                int64_t version,
                                                                const std::string& content) {
    std::optional<std::string> refused = CheckArchiveEntry(key, version, content);
    if (!refused && !IsRunning) refused = "cloud archive: the server is not started, key:" + key;
    if (refused) {
        engine::Log::Error(*refused);
        return refused;
    }
    auto& prefs = *scene().Get<engine::Preferences>();
    LocalHostCloudArchive before = Cloud;
    std::optional<std::string> stored =
        prefs.Get(KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY);
    Cloud.Set({key, version, content});
    Modify = false;
    if (!Write()) {
        // Memory goes back to what is on the device, so a later save of
        // other preferences cannot bring back an entry reported as failed.
        Cloud = std::move(before);
        if (stored)
            prefs.Set(KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY, *stored);
        else
            prefs.Delete(KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY);
        std::string failed = "cloud archive: the archive could not be saved, key:" + key;
        engine::Log::Error(failed);
        return failed;
    }
    return std::nullopt;
}

CloudArchiveGetDateResult LocalHostCloudArchiveServer::GetData(std::string_view key) const {
    if (const DataItem* item = Cloud.Find(key)) return {item->Key, item->Version, item->Content};
    return {std::string(key), 0, ""};
}

CloudArchiveGetKeysResult LocalHostCloudArchiveServer::GetKeys() const {
    CloudArchiveGetKeysResult result;
    result.KeyVersion.reserve(Cloud.Data.size());
    for (const auto& item : Cloud.Data) result.KeyVersion.push_back({item.Key, item.Version});
    return result;
}

bool LocalHostCloudArchiveServer::UploadSync() {
    if (!IsRunning) {
        engine::Log::Warning("cloud archive: the server is not started; nothing to sync");
        return false;
    }
    Modify = false;
    return Write();
}

bool LocalHostCloudArchiveServer::Write() {
    auto& prefs = *scene().Get<engine::Preferences>();
    prefs.Set(KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY, Cloud.ToJson());
    return prefs.Save();
}

}  // namespace tempolane
