/*
 * Downloads a picture over real HTTP from a server in the same process and checks that it ends up
 * in a sprite holder, then asks for a path the server lacks and expects a logged 404. The server
 * listens on its own thread while the test steps the engine and waits in real time for the answer.
 */
#include <httplib.h>
#include <stb/stb_image_write.h>

#include <thread>

#include "core/utils.h"
#include "core_fixture.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace {

// A small loopback server that serves one PNG.
class ImageServer {
  public:
    ImageServer() {
        std::vector<uint8_t> pixels(3 * 2 * 4, 255);
        // The encoder hands over its output through this callback, which appends it so that png_
        // ends up holding the whole file.
        stbi_write_png_to_func(
            [](void* ctx, void* data, int size) {
                static_cast<std::string*>(ctx)->append(static_cast<char*>(data),
                                                       static_cast<size_t>(size));
            },
            &png_, 3, 2, 4, pixels.data(), 3 * 4);
        server_.Get("/cover.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(png_, "image/png");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        // The system picks a free port, known here before the thread starts, so Url() can be used
        // once the constructor ends.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ImageServer() {
        // This ends listen_after_bind() on the thread; without it join() would wait for ever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::string png_;
    int port_ = 0;
    std::thread thread_;
};

using WebImageTest = coretest::CoreTest;

void StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
    // Gives up after 500 rounds of at least 5 ms, about 2.5 s, so a lost answer fails the caller's
    // next check instead of hanging.
    for (int i = 0; i < 500 && !done(); ++i) {
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST_F(WebImageTest, ADownloadedImageLandsWholeInItsHolderAndAFailureIsLogged) {
    ImageServer server;
    auto* holder = engine().scene().CreateObject("Cover")->AddComponent<engine::SpriteRenderer>();
    tempolane::Utils::WebRequestGetImage(holder, server.Url("/cover.png"));
    StepUntil(engine(), [&] { return holder->sprite != nullptr; });
    ASSERT_NE(holder->sprite, nullptr);
    EXPECT_EQ(holder->sprite->width, 3.0f) << "a small picture is used whole";
    EXPECT_EQ(holder->sprite->height, 2.0f);

    engine::LogCapture log;
    tempolane::Utils::WebRequestGetImage(holder, server.Url("/missing.png"));
    StepUntil(engine(),
              [&] { return log.Contains(engine::LogLevel::Warning, "WebRequestGetImage"); });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "404"));
}
