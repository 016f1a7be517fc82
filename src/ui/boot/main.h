#pragma once
// The start-up component of the main scene. It shows the loading screen,
// starts the four catalog loads (songs, texts, cars, shop) and opens the
// start-up gate on the fourth completion; then it preloads the menu and level
// screens, initialises the platform services a second later, applies the
// remote configuration and, half a second after that, puts a new player
// straight into a first level or shows a returning one the home tab. It also
// brings the level world in and runs the network watch for the app's life.

#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "ui/boot/network_watch.h"

namespace tempolane {

class Main : public engine::ComponentOf<Main> {
  public:
    static constexpr float kSdkDelay = 1.0f;
    static constexpr float kRemoteConfigTimeOut = 8.0f;
    static constexpr float kSplitDelay = 0.5f;
    static constexpr int kCatalogLoads = 4;
    static constexpr const char* kSettings = "Assets/Config/Settings.json";
    // Long enough to read a folder's path.
    static constexpr float kSaveFailureToast = 4.0f;

    // Where boot stands; the gate never closes again.
    enum class Stage {
        Loading,       // gate closed, loading screen up
        GateOpen,      // screens preloading, the platform's second
        ConfigPending, // the platform is up, the remote configuration is asked for
        Splitting,     // configuration applied, the half second before the first screen
        Home,          // the bottom bar with the home tab
        FirstLevel,    // a new player's first level
        Stopped,       // the catalogs gave nothing to play; the loading screen says so
    };

    bool isInit = false;
    int initCount = 0;
    int startTime = 0;
    // The level world, instantiated hidden at start.
    std::string levelScene = "Assets/Prefabs/Level/LevelScene.prefab";
    // The probe address; when unset it comes from the settings file.
    std::optional<std::string> probeAddress;

    static Main* instance();

    void CheckInit();
    Stage stage() const { return stage_; }
    bool worldReady() const { return worldReady_; }
    NetworkWatch& watch() { return watch_; }

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void StartCatalogs();
    void LoadLevelWorld();
    void StartWatch();
    void InitPlatform();
    void ApplyConfig(const std::string& json);
    void Split();
    void RunSplit();
    void ReturningPath();
    void FirstRunPath();
    void OpenedFirstLevel(bool ok);
    void SendLoadEvent() const;
    // The first song of the song order that can be played, for a first run.
    int FirstPlayableSong() const;
    // Why the catalogs cannot start a game, or empty.
    std::string CatalogProblem() const;
    void InstallLevelScreens();
    void OnSaveFailed(const std::string& folder);

    Stage stage_ = Stage::Loading;
    bool worldReady_ = false;
    bool splitDue_ = false;
    bool saveFailureShown_ = false;
    NetworkWatch watch_;
};

}  // namespace tempolane
