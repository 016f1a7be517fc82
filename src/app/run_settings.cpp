#include "app/run_settings.h"

#include "core/data_manager.h"
#include "core/save_keys.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

void OpenAnalyticsLog(const Options& options) {
    if (!options.analyticsLog.empty()) BrisolSdk::SetAnalyticsLog(options.analyticsLog);
}

void SaveLatencySetting(const Options& options) {
    if (!options.latencyMs) return;
    DataManager::Instance().SetData(keys::kLatencyMs, *options.latencyMs);
    DataManager::Instance().SaveData();
}

}  // namespace tempolane
