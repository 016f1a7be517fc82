/*
 * Downloads an image over HTTP from a server inside the test process and checks that it ends up as
 * the sprite of a renderer, then asks for a path that the server answers with 404 and looks for
 * the warning. Both requests finish while the engine is being stepped, so the tests step and wait
 * in turn.
 */
#include <httplib.h>
#include <stb/stb_image_write.h>

#include <thread>

#include "core/utils.h"
#include "core_fixture.h"
#include "support/loopback_server.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace {

// A loopback server that serves one PNG at "/cover.png".
class ImageServer {
  public:
    ImageServer()
        : server_([this](const httplib::Request& req, httplib::Response& res) {
              if (req.path == "/cover.png")
                  res.set_content(png_, "image/png");
              else
                  res.status = 404;
          }) {
        std::vector<uint8_t> pixels(3 * 2 * 4, 255);
        // The PNG writer hands its output to the callback, which appends it to png_ through the
        // context pointer. The last argument is the length of a row in bytes: 3 pixels of 4 bytes.
        stbi_write_png_to_func(
            [](void* ctx, void* data, int size) {
                static_cast<std::string*>(ctx)->append(static_cast<char*>(data),
                                                       static_cast<size_t>(size));
            },
            &png_, 3, 2, 4, pixels.data(), 3 * 4);
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

  private:
    std::string png_;  // filled before the constructor returns, so before any test asks for it
    // Declared after png_, which its handler reads, so it is built later and destroyed earlier
    // than that string.
    testsupport::LoopbackServer server_;
};

using WebImageTest = coretest::CoreTest;

// Gives up after 500 rounds, at least 2.5 s of sleeping, without reporting it, so callers must
// check the outcome themselves.
void StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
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
