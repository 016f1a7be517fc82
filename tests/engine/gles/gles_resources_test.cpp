// GPU copies of textures under Mesa's software driver: what becomes of the
// CPU pixels once uploaded, which copies idleness may free, and the mip
// levels an upload makes.

#include "engine/gles/gles_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gl_context.h"

using namespace engine;

namespace {

class GpuTextures : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = std::make_unique<glestest::GlContext>(16, 16);
        if (!context_->ok()) GTEST_SKIP() << context_->reason();
        resources_.Create();
    }
    void TearDown() override {
        if (context_->ok()) resources_.Release();
    }

    // A texture as the catalog hands it over: it can decode its file again.
    std::shared_ptr<Texture> CatalogTexture(std::vector<uint8_t> pixels) {
        auto texture = std::make_shared<Texture>();
        texture->name = "Assets/Textures/t.png";
        texture->width = 2;
        texture->height = 1;
        texture->pixels = std::move(pixels);
        texture->reload = [this] { ++reloads_; };
        return texture;
    }
    void IdleFrames(uint64_t frames) {
        for (uint64_t i = 0; i < frames; ++i) resources_.EndFrame();
    }

    std::unique_ptr<glestest::GlContext> context_;
    GpuResources resources_{77};
    int reloads_ = 0;
};

TEST_F(GpuTextures, ACatalogTextureLetsItsPixelsGoOnceUploadedAndKeepsItsCopy) {
    auto texture = CatalogTexture({1, 2, 3, 4, 5, 6, 7, 8});
    const GLuint id = resources_.Texture(texture.get());
    EXPECT_NE(id, resources_.whiteTexture());
    EXPECT_TRUE(texture->pixels.empty()) << "the device holds the only copy now";
    IdleFrames(3 * GpuResources::kIdleFrames);
    EXPECT_EQ(resources_.Texture(texture.get()), id)
        << "not freed for idleness: drawing it again would need a decode";
    EXPECT_EQ(reloads_, 0);
}

TEST_F(GpuTextures, ATextureMadeInMemoryKeepsItsPixelsAndItsIdleCopyIsFreed) {
    auto texture = std::make_shared<Texture>(Texture{"made", 1, 1, {9, 9, 9, 255}});
    resources_.Texture(texture.get());
    EXPECT_EQ(texture->pixels.size(), 4u);
    EXPECT_EQ(resources_.textureCount(), 1u);
    IdleFrames(3 * GpuResources::kIdleFrames);
    EXPECT_EQ(resources_.textureCount(), 0u);
}

TEST_F(GpuTextures, ATextureWhosePixelsAreOnTheirWayDrawsWhiteAndAsksOnce) {
    auto texture = CatalogTexture({});
    EXPECT_EQ(resources_.Texture(texture.get()), resources_.whiteTexture());
    EXPECT_EQ(resources_.Texture(texture.get()), resources_.whiteTexture());
    EXPECT_EQ(reloads_, 1) << "asked once until the pixels arrive";
    texture->AcceptPixels({1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt);
    EXPECT_NE(resources_.Texture(texture.get()), resources_.whiteTexture());

    auto broken = CatalogTexture({});
    broken->RequestPixels();
    broken->AcceptPixels({}, std::nullopt);  // the decode failed
    EXPECT_EQ(resources_.Texture(broken.get()), resources_.whiteTexture());
    EXPECT_EQ(resources_.Texture(broken.get()), resources_.whiteTexture());
    EXPECT_EQ(reloads_, 2) << "a texture that cannot be decoded is not asked for again";
}

// The pixels of one level of a texture, read through a framebuffer.
std::vector<uint8_t> ReadLevel(GLuint texture, GLint level, int width, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return rgba;
}

// Each level is the rounded mean of the 2x2 block above it, down to 1x1, and
// an odd side repeats its last row or column; a level left out would leave
// the texture incomplete, and a minified draw of it black.
TEST_F(GpuTextures, AnUploadMakesEveryMipLevelFromTheMeanOfTheLevelAbove) {
    struct Case {
        int width, height;
        std::vector<uint8_t> pixels;
        std::vector<std::vector<uint8_t>> levels;  // from level 1 down
    };
    const std::vector<Case> cases = {
        {4, 2,
         {0, 0, 0, 0, 4, 8, 12, 16, 100, 100, 100, 100, 200, 200, 200, 200,  //
          8, 8, 8, 8, 4, 0, 0, 4, 100, 100, 100, 100, 200, 200, 200, 200},
         {{4, 4, 5, 7, 150, 150, 150, 150}, {77, 77, 78, 79}}},
        {3, 1, {0, 0, 0, 255, 10, 20, 30, 255, 90, 90, 90, 255}, {{5, 10, 15, 255}}},
        {1, 2, {255, 0, 0, 255, 0, 0, 255, 255}, {{128, 0, 128, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto texture = std::make_shared<Texture>(Texture{"made", c.width, c.height, c.pixels});
        const GLuint id = resources_.Texture(texture.get());
        ASSERT_NE(id, resources_.whiteTexture());
        int width = c.width, height = c.height;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
            EXPECT_EQ(ReadLevel(id, static_cast<GLint>(i + 1), width, height), c.levels[i])
                << "level " << i + 1;
        }
    }
}

}  // namespace
