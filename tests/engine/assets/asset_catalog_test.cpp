/*
 * Checks the catalog that turns "Assets/..." addresses into files below a root folder and loads
 * them as text, parsed objects, textures, sprites, audio or templates. Files are read and decoded
 * on workers, and results wait in a main-thread queue. Most tests therefore go through the same
 * order: request, WaitIdle() until the workers are done, then Drain() to run the callbacks.
 * TextureNow() differs in returning a texture at once, with its size known and its pixels
 * following at a drain. Refusals and failures give empty results and an error in the log.
 */
#include "engine/assets/asset_catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "assets/temp_assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/engine.h"
#include "engine/fs/regular_file.h"
#include "engine/log/log.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"

using assettest::TempAssets;
using engine::AssetCatalog;
using engine::LogCapture;
using engine::LogLevel;
using engine::MainThreadQueue;
using engine::Sprite;
using engine::Texture;
namespace fs = std::filesystem;

namespace {

// Embedded NUL and a high byte: a text read must keep every byte.
const std::string kMusicList("{\"songs\":[1,2]}\n\0\xff tail", 23);

class AssetCatalogTest : public testing::Test {
  protected:
    void SetUp() override {
        files.Write("Config/MusicList.json", kMusicList);
        // Real files outside the root, one for ".." addresses and one for the symbolic link, so
        // that a refusal cannot be mistaken for a missing file.
        fs::create_directories(files.outside() / "outside");
        std::ofstream(files.outside() / "secret.txt") << "secret";
        std::ofstream(files.outside() / "outside" / "secret.txt") << "secret";
    }

    TempAssets files;
    // Tests create their catalog as a local, so it is destroyed before this queue, to which it
    // posts, and before the files.
    MainThreadQueue queue;
    LogCapture log;
};

// Which loader to run, and whether it produced anything.
enum class Kind { Text, Texture, Sprite, Audio, Template };

// The loaders return different types, so each callback reduces its result to whether there was
// one. The callbacks refer to locals of this function and must run before it returns, which the
// wait and the drain below bring about.
bool LoadsSomething(AssetCatalog& catalog, MainThreadQueue& queue, Kind kind,
                    const std::string& address) {
    int calls = 0;
    bool loaded = false;
    auto record = [&](bool got) {
        ++calls;
        loaded = got;
    };
    switch (kind) {
        case Kind::Text:
            catalog.LoadText(address, [&](auto v) { record(v.has_value()); });
            break;
        case Kind::Texture:
            catalog.LoadTexture(address, [&](auto v) { record(v != nullptr); });
            break;
        case Kind::Sprite:
            catalog.LoadSprite(address, [&](auto v) { record(v != nullptr); });
            break;
        case Kind::Audio:
            catalog.LoadAudio(address, [&](auto v) { record(v != nullptr); });
            break;
        case Kind::Template:
            catalog.LoadTemplate(address, [&](auto v) { record(v != nullptr); });
            break;
    }
    // The wait must come first: a drain runs only what is already posted, and a result still in
    // the making would be missed.
    catalog.WaitIdle();
    queue.Drain();
    EXPECT_EQ(calls, 1) << "every request completes exactly once";
    return loaded;
}

}  // namespace

TEST_F(AssetCatalogTest, TextArrivesOnTheMainThreadOnlyAtTheNextDrain) {
    // The promise about timing must hold without worker threads too, where a load could easily
    // answer inside the request.
    for (size_t workers : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE("workers: " + std::to_string(workers));
        AssetCatalog catalog(files.root(), queue, workers);
        int calls = 0;
        std::optional<std::string> text;
        std::thread::id ranOn;
        catalog.LoadText("Assets/Config/MusicList.json", [&](std::optional<std::string> got) {
            ++calls;
            text = std::move(got);
            ranOn = std::this_thread::get_id();
        });
        EXPECT_EQ(calls, 0) << "never inside the request";
        catalog.WaitIdle();
        EXPECT_EQ(catalog.loading(), 0u);
        EXPECT_EQ(calls, 0) << "never before a drain";
        // The return value is the number of callbacks run, here the single answer.
        EXPECT_EQ(queue.Drain(), 1u);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(text, kMusicList);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }
}

TEST_F(AssetCatalogTest, AParsedLoadParsesOnAWorkerAndAnswersOnTheMainThread) {
    AssetCatalog catalog(files.root(), queue, 2);
    // The parser below throws on exactly this text, which stands for any parser failure.
    files.Write("Config/Bad.json", "throw");
    struct Answer {
        int calls = 0;
        std::shared_ptr<size_t> result;
    };
    std::map<std::string, Answer> answers;
    std::map<std::string, std::thread::id> parsedOn;
    // Two workers may parse at the same time, so the map they share needs a lock. The answers need
    // none, as they are written only in the drain on this thread.
    std::mutex parsedMutex;
    for (const char* address :
         {"Assets/Config/MusicList.json", "Assets/Config/Bad.json", "Assets/Config/Absent.json"}) {
        // The parser runs on a worker and the second function at the drain. The latter copies the
        // address pointer, since the loop variable is gone by then.
        catalog.LoadParsed<size_t>(
            address,
            [&](std::string text, const std::string& name) {
                {
                    std::lock_guard lock(parsedMutex);
                    parsedOn[name] = std::this_thread::get_id();
                }
                // The catalog has to catch this on the worker and turn it into an empty result and
                // an error line that carries the message.
                if (text == "throw") throw std::runtime_error("cannot parse");
                return std::make_shared<size_t>(text.size());
            },
            [&answers, address](std::shared_ptr<size_t> result) {
                answers[address].calls++;
                answers[address].result = std::move(result);
            });
    }
    catalog.WaitIdle();
    EXPECT_TRUE(answers.empty()) << "never before a drain";
    queue.Drain();
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& [address, answer] : answers) EXPECT_EQ(answer.calls, 1) << address;
    ASSERT_TRUE(answers["Assets/Config/MusicList.json"].result);
    EXPECT_EQ(*answers["Assets/Config/MusicList.json"].result, kMusicList.size());
    EXPECT_FALSE(answers["Assets/Config/Bad.json"].result);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Assets/Config/Bad.json failed: cannot parse"));
    EXPECT_FALSE(answers["Assets/Config/Absent.json"].result);
    // An unreadable file skips the parser but still gets its one answer, an empty one.
    EXPECT_EQ(parsedOn.count("Assets/Config/Absent.json"), 0u) << "nothing to parse";
    for (const auto& [name, id] : parsedOn) EXPECT_NE(id, std::this_thread::get_id()) << name;
}

TEST_F(AssetCatalogTest, AddressesMapIntoTheRootAfterNormalising) {
    AssetCatalog catalog(files.root(), queue, 0);
    const fs::path expected = files.root() / "Config/MusicList.json";
    for (const char* address :
         {"Assets/Config/MusicList.json", "Assets/./Config//MusicList.json"}) {
        SCOPED_TRACE(address);
        // Both sides are made canonical because the temporary root may itself lie behind a
        // symbolic link; only the place matters, not its spelling.
        EXPECT_EQ(fs::weakly_canonical(catalog.Resolve(address)), fs::weakly_canonical(expected));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(AssetCatalogTest, AddressesThatLeaveTheFolderAreRefusedWithoutReading) {
    // The address through this link has nothing wrong in its text, so it can be refused only by
    // looking at where the path really leads.
    fs::create_directory_symlink(files.outside() / "outside", files.root() / "link");
    struct Case {
        std::string address;
        std::string why;
        // Defaults to the address itself. The case with a NUL gives its own text, because the log
        // prints that byte as \0.
        std::string shown = address;  // as the log line prints it
    };
    // After the prefix, "Assets//etc/passwd" leaves "/etc/passwd", and joining an absolute path to
    // a root with the filesystem library drops the root. The NUL case passes its length of 10, as
    // a plain literal would end at the NUL.
    const Case cases[] = {
        {"Assets/../secret.txt", "\"..\""},
        {"Assets/Config/../../secret.txt", "\"..\""},
        {"/etc/passwd", "\"Assets/\""},
        {"Assets//etc/passwd", "relative"},
        {"Assets/a\\b", "backslash"},
        {std::string("Assets/a\0b", 10), "NUL", "\"Assets/a\\0b\""},
        {"Config/MusicList.json", "\"Assets/\""},
        {"assets/Config/MusicList.json", "\"Assets/\""},
        {"Assets/", "folder"},
        {"Assets/Config/", "folder"},
        {"Assets/link/secret.txt", "symbolic link"},
    };
    AssetCatalog catalog(files.root(), queue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Without clearing, an error from an earlier case could satisfy the checks of this one.
        log.Clear();
        EXPECT_TRUE(catalog.Resolve(c.address).empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << "the line says what is wrong";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.shown));
        // The asynchronous and the immediate loader must refuse the address as well, not just
        // Resolve().
        EXPECT_FALSE(LoadsSomething(catalog, queue, Kind::Text, c.address));
        EXPECT_EQ(catalog.TextureNow(c.address), nullptr);
    }
}

TEST_F(AssetCatalogTest, MissingOrUndecodableFilesGiveEmptyResultsAndAnErrorNamingTheAddress) {
    files.Write("Img/not_an_image.png", "hello, not a PNG");
    // An MP3 frame starts with a byte of 0xff, and this file has none.
    files.Write("Audio/noise.mp3", std::string(512, '\x5a'));
    files.Write("Views/broken.json", "{\"name\": ");
    // Valid JSON, unlike the file above, but an array and so not a template.
    files.Write("Views/not_a_template.json", "[1, 2]");
    struct Case {
        Kind kind;
        std::string address;
    };
    const Case cases[] = {
        {Kind::Text, "Assets/Config/Absent.json"},
        {Kind::Text, "Assets/Config"},  // a folder, not a file
        {Kind::Texture, "Assets/Img/absent.png"},
        {Kind::Texture, "Assets/Img/not_an_image.png"},
        {Kind::Sprite, "Assets/Img/not_an_image.png"},
        {Kind::Audio, "Assets/Audio/absent.mp3"},
        {Kind::Audio, "Assets/Audio/noise.mp3"},
        {Kind::Template, "Assets/Views/absent.json"},
        {Kind::Template, "Assets/Views/broken.json"},
        {Kind::Template, "Assets/Views/not_a_template.json"},
    };
    AssetCatalog catalog(files.root(), queue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        log.Clear();
        EXPECT_FALSE(LoadsSomething(catalog, queue, c.kind, c.address));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.address));
    }
}

TEST_F(AssetCatalogTest, FilesOverTheirKindsCapOrNotRegularAreRefusedWithoutReadingThem) {
    // Sparse files: large on paper, nothing on disk.
    auto oversized = [&](const std::string& relative, size_t cap) {
        // One byte over the cap, the smallest size that must be refused.
        fs::resize_file(files.Write(relative, ""), cap + 1);
    };
    oversized("Config/huge.json", engine::kMaxTextFileBytes);
    oversized("Views/huge.json", engine::kMaxTextFileBytes);
    oversized("Img/huge.png", engine::kMaxImageFileBytes);
    oversized("Audio/huge.mp3", engine::kMaxAudioFileBytes);
    fs::create_directories(files.root() / "Pipe");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A catalog that opened it like a normal file would hang the test.
    ASSERT_EQ(::mkfifo((files.root() / "Pipe/text.json").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((files.root() / "Pipe/song.mp3").c_str(), 0644), 0);
    const std::vector<std::tuple<Kind, std::string, const char*>> cases = {
        {Kind::Text, "Assets/Config/huge.json", "larger than"},
        {Kind::Template, "Assets/Views/huge.json", "larger than"},
        {Kind::Texture, "Assets/Img/huge.png", "larger than"},
        {Kind::Audio, "Assets/Audio/huge.mp3", "larger than"},
        {Kind::Text, "Assets/Pipe/text.json", "a FIFO"},
        {Kind::Audio, "Assets/Pipe/song.mp3", "a FIFO"},
    };
    AssetCatalog catalog(files.root(), queue);
    for (const auto& [kind, address, reason] : cases) {
        SCOPED_TRACE(address);
        log.Clear();
        EXPECT_FALSE(LoadsSomething(catalog, queue, kind, address));
        EXPECT_TRUE(log.Contains(LogLevel::Error, reason));
    }
}

// A few bytes of PNG can claim any size; the size is checked before decoding.
TEST_F(AssetCatalogTest, ImagesWiderOrTallerThan4096AreRefusedBeforeDecoding) {
    // Each side is tried at the limit and one pixel above it. The other side is 1, so the pixel
    // data stays small and only the sides can be the reason for a refusal.
    const std::vector<std::tuple<int, int, bool>> cases = {
        {4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 4097, false}};
    AssetCatalog catalog(files.root(), queue);
    for (const auto& [width, height, loads] : cases) {
        const std::string name = "Img/" + std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(name);
        files.WritePng(name + ".png", width, height, 3,
                       std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 90));
        log.Clear();
        EXPECT_EQ(LoadsSomething(catalog, queue, Kind::Texture, "Assets/" + name + ".png"), loads);
        // Checked in both directions: the message must appear for a refused image and must not for
        // one that loads.
        EXPECT_EQ(log.Contains(LogLevel::Error, "larger than 4096x4096"), !loads);
    }
}

TEST_F(AssetCatalogTest, PngDecodesToRgbaRowsTopToBottom) {
    // 3 x 2 RGBA: pixel (x, y) = (10x, 100y, 7, 200 + x + y).
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rgba.insert(rgba.end(), {uint8_t(10 * x), uint8_t(100 * y), 7, uint8_t(200 + x + y)});
    files.WritePng("Img/rgba.png", 3, 2, 4, rgba);
    // An RGB file still arrives as RGBA, opaque.
    files.WritePng("Img/rgb.png", 2, 1, 3, {1, 2, 3, 4, 5, 6});

    AssetCatalog catalog(files.root(), queue);
    std::vector<std::shared_ptr<Texture>> textures;
    std::shared_ptr<Texture> rgb;
    std::shared_ptr<Sprite> sprite;
    // The second request is made before the first can have answered, since no drain has run.
    for (int i = 0; i < 2; ++i)
        catalog.LoadTexture("Assets/Img/rgba.png", [&](auto t) { textures.push_back(t); });
    catalog.LoadTexture("Assets/Img/rgb.png", [&](auto t) { rgb = t; });
    catalog.LoadSprite("Assets/Img/rgba.png", [&](auto s) { sprite = s; });
    catalog.WaitIdle();
    queue.Drain();

    ASSERT_EQ(textures.size(), 2u);
    ASSERT_TRUE(textures[0] && textures[1]);
    EXPECT_NE(textures[0], textures[1]) << "two requests in flight are two loads";
    const Texture& t = *textures[0];
    EXPECT_EQ(t.name, "Assets/Img/rgba.png");
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.pixels, rgba);
    // Pixel (2, 1) is number 1 * 3 + 2 = 5 and starts at byte 20. By the formula above it holds
    // 20, 100, 7 and 203, which would differ if rows or columns were swapped.
    const uint8_t* last = &t.pixels[(1 * 3 + 2) * 4];
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{20, 100, 7, 203}));

    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixels, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));

    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->texture->pixels, rgba);
    // A sprite loaded straight from an image covers all of it, measured in pixels from 0, 0.
    EXPECT_EQ(std::vector<float>({sprite->x, sprite->y, sprite->width, sprite->height}),
              (std::vector<float>{0, 0, 3, 2}));
}

TEST_F(AssetCatalogTest, TextureNowKnowsItsSizeAtOnceAndGetsItsPixelsAtADrain) {
    files.WritePng("Img/dot.png", 2, 1, 4, {9, 8, 7, 6, 1, 2, 3, 4});
    AssetCatalog catalog(files.root(), queue);
    std::shared_ptr<Texture> first = catalog.TextureNow("Assets/Img/dot.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(std::make_pair(first->width, first->height), std::make_pair(2, 1));
    EXPECT_TRUE(first->pixels.empty()) << "decoded on a worker, not inside the call";
    catalog.WaitIdle();
    queue.Drain();
    EXPECT_EQ(first->pixels, (std::vector<uint8_t>{9, 8, 7, 6, 1, 2, 3, 4}));

    // With the file gone, the next call can only succeed without going to the disk.
    fs::remove(files.root() / "Img/dot.png");
    EXPECT_EQ(catalog.TextureNow("Assets/Img/dot.png"), first) << "served from the cache";
    EXPECT_EQ(catalog.TextureNow("Assets/Img/absent.png"), nullptr);
    // Asked twice on purpose: the failure is remembered like a success, so the second call adds no
    // error line.
    EXPECT_EQ(catalog.TextureNow("Assets/Img/absent.png"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "a broken reference logs once";
}

TEST_F(AssetCatalogTest, ImagesDecodeOnWorkersAndComeBackWhenTheirPixelsWereLetGo) {
    // Two pixels, one white and one black: the mean colour is mid grey.
    const std::vector<uint8_t> rgba{255, 255, 255, 255, 0, 0, 0, 255};
    files.WritePng("Img/sky.png", 2, 1, 4, rgba);
    files.WritePng("Img/car.png", 2, 1, 4, rgba);
    AssetCatalog catalog(files.root(), queue, 2);
    // One image comes through TextureNow() and the other through LoadTexture(), so both ways are
    // checked for release and reload.
    std::shared_ptr<Texture> sky = catalog.TextureNow("Assets/Img/sky.png");
    std::shared_ptr<Texture> car;
    catalog.LoadTexture("Assets/Img/car.png", [&](auto t) { car = t; });
    ASSERT_TRUE(sky);
    catalog.WaitIdle();
    EXPECT_TRUE(sky->pixels.empty()) << "handed over on the main thread, at a drain";
    queue.Drain();
    ASSERT_TRUE(car);
    EXPECT_EQ(sky->pixels, rgba);
    EXPECT_EQ(car->pixels, rgba);

    // What a device does once it has uploaded them.
    sky->ReleasePixels();
    car->ReleasePixels();
    EXPECT_TRUE(sky->pixels.empty() && car->pixels.empty());
    ASSERT_TRUE(engine::AverageColor(*sky)) << "the mean colour outlives the pixels";
    // The red values 255 and 0 average to half of full scale, and colours run from 0 to 1.
    EXPECT_NEAR(engine::AverageColor(*sky)->r, 0.5f, 1e-3f);

    // A device that lost its copy asks again: the file is decoded once more.
    sky->RequestPixels();
    // The request only queues the work; the pixels return by the same wait and drain as in a first
    // load.
    car->RequestPixels();
    catalog.WaitIdle();
    queue.Drain();
    EXPECT_EQ(sky->pixels, rgba);
    EXPECT_EQ(car->pixels, rgba);
}

TEST_F(AssetCatalogTest, ALoadAskedForAfterALevelsImagesRunsBeforeTheirDecodes) {
    for (int i = 0; i < 3; ++i)
        files.WritePng("Img/t" + std::to_string(i) + ".png", 1, 1, 4, {1, 2, 3, 4});
    AssetCatalog catalog(files.root(), queue, 1);
    // The only worker waits inside a first load until every request is queued.
    std::promise<void> go;
    // A shared future can be copied into the parser function, which a plain future could not. The
    // promise stays here and is fulfilled once all requests are queued.
    std::shared_future<void> started = go.get_future().share();
    catalog.LoadParsed<int>(
        "Assets/Config/MusicList.json",
        [started](std::string, const std::string&) {
            started.wait();
            return std::make_shared<int>(1);
        },
        [](std::shared_ptr<int>) {});
    std::vector<std::shared_ptr<Texture>> images;
    for (int i = 0; i < 3; ++i)
        images.push_back(catalog.TextureNow("Assets/Img/t" + std::to_string(i) + ".png"));
    // No count of three images can be 99, so a text callback that never ran would fail the check
    // below.
    size_t decodedBeforeText = 99;
    catalog.LoadText("Assets/Config/MusicList.json", [&](auto) {
        // Counts the images that have their pixels when the text is delivered. None may, although
        // all three were asked for before the text.
        decodedBeforeText = 0;
        for (const auto& image : images) decodedBeforeText += image->hasPixels();
    });
    // Must come before the wait, which would otherwise never end: the only worker is held until
    // this point.
    go.set_value();
    catalog.WaitIdle();
    queue.Drain();
    EXPECT_EQ(decodedBeforeText, 0u);
    for (const auto& image : images) EXPECT_TRUE(image->hasPixels());
}

TEST_F(AssetCatalogTest, AnEngineThatDrawsNothingNeverHasAnImageDecoded) {
    // 3 x 2 pixels of 4 bytes make the 24 bytes.
    files.WritePng("Img/sky.png", 3, 2, 4, std::vector<uint8_t>(24, 7));
    engine::EngineConfig config;
    config.assetsDir = files.root();
    engine::Engine game(std::move(config));  // null devices, real asset workers
    AssetCatalog& catalog = game.assets();
    std::shared_ptr<Texture> now = catalog.TextureNow("Assets/Img/sky.png");
    std::shared_ptr<Sprite> later;
    catalog.LoadSprite("Assets/Img/sky.png", [&](auto s) { later = s; });
    catalog.WaitIdle();
    // The engine has its own queue, so a step delivers the results here in place of the fixture's
    // drain.
    game.Step();
    ASSERT_TRUE(now && later && later->texture);
    for (const Texture* t : {now.get(), later->texture.get()}) {
        EXPECT_EQ(std::make_pair(t->width, t->height), std::make_pair(3, 2));
        EXPECT_TRUE(t->pixels.empty());
        // The mean colour comes from decoded pixels, so without a decode there is none to give.
        EXPECT_EQ(engine::AverageColor(*t), std::nullopt);
    }
    EXPECT_EQ(later->width, 3.0f) << "a sprite's size comes from the header";
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// A PIC header that claims 16000 x 16000 pixels: a decoder that trusted it
// would ask for a gigabyte before failing.
std::string PicHeader() {
    // Starts with all bytes zero and then overwrites single places, so the length stays 172.
    std::string bytes(172, '\0');
    const unsigned char magic[] = {0x53, 0x80, 0xf6, 0x34};
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    bytes.replace(88, 4, "PICT");
    const unsigned char size[] = {0x3e, 0x80, 0x3e, 0x80};
    // The claimed size takes bytes 92 to 95, directly after the four letters.
    std::copy(std::begin(size), std::end(size), bytes.begin() + 92);
    return bytes;
}

TEST_F(AssetCatalogTest, OnlyPngAndJpegFilesReachADecoder) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Every name ends in .png, so a refusal has to rest on the content of the file. The strings
    // with zero bytes in them give their length, as those bytes would otherwise end them.
    const Case cases[] = {
        {"pic.png", PicHeader()},
        {"gif.png", std::string("GIF89a\x10\x00\x10\x00\x80\x00\x00", 13)},
        {"bmp.png", std::string("BM") + std::string(60, '\x01')},
        {"psd.png", std::string("8BPS") + std::string(40, '\x7f')},
    };
    AssetCatalog catalog(files.root(), queue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.Write(std::string("Img/") + c.name, c.bytes);
        log.Clear();
        const std::string address = std::string("Assets/Img/") + c.name;
        EXPECT_FALSE(LoadsSomething(catalog, queue, Kind::Texture, address));
        EXPECT_EQ(catalog.TextureNow(address), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "not a PNG or JPEG file"));
        // Called directly, the decoder must refuse the same bytes without the catalog's help.
        EXPECT_EQ(engine::DecodeImage(c.bytes, c.name), nullptr);
    }
}

TEST_F(AssetCatalogTest, ResultsOfADestroyedCatalogAreNeverDelivered) {
    int calls = 0;
    {
        AssetCatalog catalog(files.root(), queue);
        catalog.LoadText("Assets/Config/MusicList.json", [&](auto) { ++calls; });
        catalog.WaitIdle();  // this one is already posted
        // These may still be queued or running when the catalog is destroyed at the end of the
        // block, while the first has its answer waiting in the queue.
        for (int i = 0; i < 50; ++i)
            catalog.LoadText("Assets/Config/MusicList.json", [&](auto) { ++calls; });
        // A refused address is answered through the queue too, and that answer must be dropped in
        // the same way.
        catalog.LoadText("Assets/../secret.txt", [&](auto) { ++calls; });
    }
    // The queue outlives the catalog, so this drain would run any callback still left in it.
    queue.Drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(AssetCatalogTest, AsTheScenesResolverItLoadsByTypeAndRefusesTypesItDoesNotLoad) {
    files.WritePng("Img/dot.png", 1, 1, 4, {9, 8, 7, 6});
    AssetCatalog catalog(files.root(), queue);
    // Calls go through the base interface, where the template argument alone says which kind of
    // asset is wanted.
    engine::AssetResolver& resolver = catalog;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    int unknownCalls = 0;
    // Starts out non-null, so the null expected at the end must have been put there by the
    // callback.
    std::shared_ptr<std::string> unknown = std::make_shared<std::string>("not yet");
    resolver.Load<Texture>("Assets/Img/dot.png", [&](auto got) { texture = got; });
    resolver.Load<Sprite>("Assets/Img/dot.png", [&](auto got) { sprite = got; });
    resolver.Load<std::string>("Assets/Img/dot.png", [&](auto got) {
        ++unknownCalls;
        unknown = got;
    });
    EXPECT_EQ(unknownCalls, 0) << "a refusal, too, answers only at a drain";
    catalog.WaitIdle();
    queue.Drain();
    ASSERT_TRUE(texture && sprite && sprite->texture);
    EXPECT_EQ(texture->pixels, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(sprite->texture->pixels, texture->pixels);
    EXPECT_EQ(unknownCalls, 1);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Assets/Img/dot.png"));

    std::shared_ptr<Texture> now = resolver.Get<Texture>("Assets/Img/dot.png");
    ASSERT_TRUE(now);
    // Get() returned the texture at once, but its pixels need their own wait and drain before they
    // can be compared.
    catalog.WaitIdle();
    queue.Drain();
    EXPECT_EQ(now->pixels, texture->pixels);
    EXPECT_EQ(resolver.Get<engine::AudioClip>("Assets/Img/dot.png"), nullptr)
        << "clips load only later";
}
