/*
 * Exercises asset loading through a running engine: cached text, prefab instances, sprites, scenes
 * and folder groups. A test writes files below assets_, where the address "Assets/X" is found as
 * X, sends a request whose callback records the answer, and calls Settle() to let the engine
 * deliver it. Checks made before Settle() show what is answered at once, those after it what
 * arrives later. Timed checks count engine steps of 1/60 second.
 */
#include "core/asset_manager.h"

#include <stb/stb_image_write.h>

#include "core_fixture.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"

using tempolane::AssetManager;
using tempolane::TextAsset;

namespace {

class AssetManagerTest : public coretest::CoreTest {
  protected:
    AssetManager& assets() { return *AssetManager::Instance(); }
};

}  // namespace

TEST_F(AssetManagerTest, ASecondRequestIsAnsweredFromTheCacheBeforeItReturns) {
    assets_.Write("Config/CarList.json", "[1]");
    std::shared_ptr<TextAsset> first;
    assets().LoadAssetAsync<TextAsset>(tempolane::address::kCarList, [&](auto a) { first = a; });
    EXPECT_EQ(first, nullptr) << "a first load completes later, on the main thread";
    Settle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "[1]");

    // With the file gone, only the cache can still answer. There is no Settle() before the check
    // below, so the callback has to run inside the request itself, with the same object as the
    // first time.
    std::filesystem::remove(assets_.path() / "Config/CarList.json");
    std::shared_ptr<TextAsset> second;
    assets().LoadAssetAsync<TextAsset>(tempolane::address::kCarList, [&](auto a) { second = a; });
    EXPECT_EQ(second, first);
}

TEST_F(AssetManagerTest, AFailedLoadIsCachedEmptyAndTwoLoadsInFlightBothRun) {
    // An empty answer adds 1 and a loaded asset adds 100, so two empty answers give 2, while a
    // second request that found the new file would give 101.
    int answered = 0;
    assets().LoadAssetAsync<TextAsset>("Assets/Missing.json",
                                       [&](auto a) { answered += a ? 100 : 1; });
    Settle();
    assets_.Write("Missing.json", "now it exists");
    assets().LoadAssetAsync<TextAsset>("Assets/Missing.json",
                                       [&](auto a) { answered += a ? 100 : 1; });
    EXPECT_EQ(answered, 2) << "the empty result was cached, the catalog is not asked again";

    assets_.Write("Config/ShopList.json", "[]");
    // Both requests are sent before Settle(), so neither can find a finished result in the cache.
    // Different pointers show that the second did not join the first.
    std::vector<std::shared_ptr<TextAsset>> results;
    for (int i = 0; i < 2; ++i)
        assets().LoadAssetAsync<TextAsset>(tempolane::address::kShopList,
                                           [&](auto a) { results.push_back(a); });
    Settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[0], results[1]) << "each request got its own load";
}

TEST_F(AssetManagerTest, AddressesFollowTheGamesConventions) {
    using namespace tempolane::address;
    // Callers pass bare names; folder and extension depend on the kind of asset, such as .mp3 for
    // audio and .jpg for a cover. A car prefab takes the number alone, so 12 becomes car12.
    EXPECT_EQ(Chart("Pop", "song1_easy"), "Assets/Music/Pop/Config/song1_easy.json");
    EXPECT_EQ(MusicAudio("Pop", "song1"), "Assets/Music/Pop/Audio/song1.mp3");
    EXPECT_EQ(Cover("Pop", "song1"), "Assets/Music/Pop/Cover/song1.jpg");
    EXPECT_EQ(Language("English"), "Assets/Config/Language/English.json");
    EXPECT_EQ(CarIcon("car3"), "Assets/Sprite/Cars/car3.png");
    EXPECT_EQ(CarPrefab(12), "Assets/Prefabs/Cars/car12.prefab");
    EXPECT_EQ(ViewPrefab("HomeView"), "Assets/UI/HomeView.prefab");
}

TEST_F(AssetManagerTest, InstancesAreReleasedOnTimeAndUnknownOnesWarned) {
    assets_.Write("Prefabs/Box.prefab", R"({"name":"Box","children":[{"name":"Lid"}]})");
    auto* parent = engine().scene().CreateObject("Parent");
    // A Ref turns false once its object is destroyed, so the checks on box can follow the release
    // without touching a dead pointer.
    engine::Ref<engine::GameObject> box;
    assets().LoadPrefabAsync("Assets/Prefabs/Box", parent, [&](engine::GameObject* o) { box = o; });
    Settle();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parent(), parent);

    assets().ReleaseInstance(box.get(), 0.5f);
    // Half a second is 30 steps of 1/60. After 29 the box must still stand and after 31 it must be
    // gone, which leaves one step of slack on either side for rounding.
    for (int i = 0; i < 29; ++i) engine().Step();
    EXPECT_TRUE(box);
    for (int i = 0; i < 2; ++i) engine().Step();
    EXPECT_FALSE(box);

    engine::LogCapture log;
    engine::Ref<engine::GameObject> stranger(engine().scene().CreateObject("Stranger"));
    assets().ReleaseInstance(stranger.get(), 0.0f);
    engine().Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "AssetManager has no record of this object:Stranger"));
    EXPECT_FALSE(stranger);
}

TEST_F(AssetManagerTest, ASpriteForADestroyedHolderIsDroppedWithAWarning) {
    engine::Ref<engine::SpriteRenderer> kept(
        engine().scene().CreateObject("Kept")->AddComponent<engine::SpriteRenderer>());
    auto* gone = engine().scene().CreateObject("Gone")->AddComponent<engine::SpriteRenderer>();
    for (auto* r : {kept.get(), gone})
        assets().LoadSpriteAsync<engine::SpriteRenderer>("Assets/Sprite/Missing", r, nullptr);
    engine::Destroy(gone->gameObject());
    engine().scene().FlushDestroyed();  // gone before any answer can arrive
    engine::LogCapture log;
    Settle();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Images are destroyed before the resource has finished loading:"));
    EXPECT_TRUE(kept);
}

TEST_F(AssetManagerTest, ALoadedSpriteSwitchesItsHolderOnAndTintsOnlyAnImageWhite) {
    std::vector<uint8_t> pixels(3 * 2 * 4, 180);
    auto file = assets_.path() / "Sprite/Cars/car1.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_NE(stbi_write_png(file.c_str(), 3, 2, 4, pixels.data(), 3 * 4), 0);
    const engine::Color red{1.0f, 0.0f, 0.0f, 0.5f};
    auto* renderer = engine().scene().CreateObject("Car")->AddComponent<engine::SpriteRenderer>();
    // Both holders start disabled and in translucent red, so that switching on and tinting each
    // leave a visible change.
    renderer->color = red;
    renderer->SetEnabled(false);
    auto* image = engine().scene().CreateObject("Icon")->AddComponent<engine::Image>();
    image->SetColor(red);
    image->SetEnabled(false);
    int called = 0;
    assets().LoadSpriteAsync<engine::SpriteRenderer>("Assets/Sprite/Cars/car1", renderer,
                                                     [&](engine::SpriteRenderer*) { ++called; });
    assets().LoadSpriteAsync<engine::Image>("Assets/Sprite/Cars/car1", image,
                                            [&](engine::Image*) { ++called; });
    Settle();
    EXPECT_EQ(called, 2);
    ASSERT_NE(renderer->sprite, nullptr);
    EXPECT_FLOAT_EQ(renderer->sprite->width, 3.0f);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_EQ(renderer->color, red);
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->color(), engine::Color::White());
}

TEST_F(AssetManagerTest, ASceneLoadReplacesTheContentButKeepsWhatIsKept) {
    assets_.Write("Scene/Level.scene", R"({"name":"LevelRoot","children":[{"name":"Road"}]})");
    auto* kept = engine().scene().CreateObject("Platform");
    engine().scene().KeepAcrossLoads(kept);
    // The load clears what is not kept, and the manager that carries it out lives on an object of
    // the scene itself.
    engine().scene().KeepAcrossLoads(assets().gameObject());
    engine().scene().CreateObject("OldContent");

    std::vector<float> progress;
    bool done = false;
    assets().LoadSceneAsync(
        "Level", [&](float p) { progress.push_back(p); }, [&] { done = true; }, false);
    // At 1/60 a step the bar needs about 60 rounds to fill, so 90 leaves room for the load and
    // still ends the loop if done never comes.
    for (int i = 0; i < 90 && !done; ++i) Settle(1);
    ASSERT_TRUE(done);
    engine().Step();
    EXPECT_NE(engine().scene().Find("LevelRoot/Road"), nullptr);
    EXPECT_EQ(engine().scene().Find("OldContent"), nullptr);
    EXPECT_EQ(engine().scene().Find("Platform"), kept);
    // The bar climbs no faster than 1.0 a second and ends exactly at 1.
    ASSERT_GE(progress.size(), 60u);
    // The small allowance is for float rounding between neighbours. The end value gets none: it
    // must be exactly 1, not a sum of sixtieths that comes close.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i] - progress[i - 1], 1.0f / 60 + 1e-5f);
    EXPECT_EQ(progress.back(), 1.0f);

    bool again = false;
    engine::LogCapture log;
    assets().LoadSceneAsync(
        "Missing", nullptr, [&] { again = true; }, true);
    Settle();
    EXPECT_TRUE(again) << "a scene that cannot load still reports, with an error";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "scene Missing could not be loaded"));
}

TEST_F(AssetManagerTest, LabelGroupsLoadTheFilesOfTheirFoldersByMergeMode) {
    // The two folders share the name b.json with different text, which shows whose copy is taken.
    // UseFirst gives the first folder, 1 and 2; Union gives all three texts; Intersection matches
    // by name and gives the first folder's b.json, 2. The picture must not be delivered as text.
    assets_.Write("Sprite/Cars/a.json", "1");
    assets_.Write("Sprite/Cars/b.json", "2");
    assets_.Write("Sprite/Cars/icon.png", "not text");
    assets_.Write("Sprite/Hot/b.json", "3");
    struct Case {
        tempolane::MergeMode mode;
        std::multiset<std::string> expected;
    };
    const Case cases[] = {
        {tempolane::MergeMode::UseFirst, {"1", "2"}},
        {tempolane::MergeMode::Union, {"1", "2", "3"}},
        {tempolane::MergeMode::Intersection, {"2"}},
    };
    for (const auto& c : cases) {
        // A multiset ignores the order of arrival but still counts a file delivered twice.
        std::multiset<std::string> texts;
        bool finished = false;
        assets().LoadAssetByLable<TextAsset>(
            c.mode, [&](std::shared_ptr<TextAsset> a) { texts.insert(a ? a->text : "(none)"); },
            [&] { finished = true; }, {"Assets/Sprite/Cars", "Assets/Sprite/Hot"});
        Settle();
        EXPECT_TRUE(finished);
        EXPECT_EQ(texts, c.expected) << static_cast<int>(c.mode);
    }
}
