/*
 * Applies single command-line options to the parts of the game they concern: the analytics log,
 * the simulated host, the saved latency and the imported songs' folder.
 */
#include "app/run_settings.h"

#include "app/app.h"
#include "core/asset_manager.h"
#include "core/data_manager.h"
#include "core/save_keys.h"
#include "platform/android_bridge.h"
#include "platform/brisol_sdk.h"
#include "platform/simulated_host_activity.h"

namespace tempolane {

void OpenAnalyticsLog(const Options& options) {
    if (!options.analyticsLog.empty()) BrisolSdk::SetAnalyticsLog(options.analyticsLog);
}

void OpenPlatformSim(const Options& options, engine::Engine& engine) {
    if (options.platformSim.empty()) return;
    std::optional<PlatformSimConfig> config = PlatformSimConfig::Load(options.platformSim);
    // When the description cannot be loaded, no host is attached and the caller is not told.
    if (!config) return;
    AttachHostActivity(engine.android(), std::make_shared<SimulatedHostActivity>(
                                             std::move(*config), engine.android(), engine.tasks()));
}

void SaveLatencySetting(const Options& options) {
    // Without the option the saved latency stays untouched; an explicit 0 is saved.
    if (!options.latencyMs) return;
    DataManager::Instance().SetData(keys::kLatencyMs, *options.latencyMs);
    DataManager::Instance().SaveData();
}

std::filesystem::path ImportedSongsDir(const Options& options) {
    // Follows --data-dir, so imported songs stay with the rest of that data.
    return (options.dataDir.empty() ? DefaultDataDir() : options.dataDir) / "Songs";
}

std::pair<std::string, std::filesystem::path> ImportedSongsMount(const Options& options) {
    return {address::kImportedPrefix, ImportedSongsDir(options)};
}

}  // namespace tempolane
