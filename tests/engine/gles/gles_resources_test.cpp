// GPU copies of textures under Mesa's software driver: what becomes of the
// CPU pixels once uploaded, which copies idleness may free, and the mip
// levels an upload makes.

#include "engine/gles/gles_resources.h"

#include <gtest/gtest.h>

#include <memory>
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

// The pixels of one level of a texture, read through a framebuffer; none
// when the texture has no such level.
std::vector<uint8_t> ReadLevel(GLuint texture, GLint level, int width, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    std::vector<uint8_t> rgba;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return rgba;
}

// Bilinear draws (every shipped material) get one level, as a chain would
// cost the driver a third more; a trilinear draw adds the chain, each level
// the mean of the 2x2 block above it, also for a catalog texture whose
// pixels went at its first upload.
TEST_F(GpuTextures, AnUploadKeepsOneLevelUntilATrilinearDrawAsksForTheChain) {
    const std::vector<uint8_t> pixels = {
        0, 0, 0, 0, 4, 8, 12, 16, 100, 100, 100, 100, 200, 200, 200, 200,  //
        8, 8, 8, 8, 4, 0, 0, 4, 100, 100, 100, 100, 200, 200, 200, 200};
    auto texture = CatalogTexture({});
    texture->width = 4;
    texture->height = 2;
    texture->pixels = pixels;
    const GLuint id = resources_.Texture(texture.get());
    ASSERT_NE(id, resources_.whiteTexture());
    EXPECT_EQ(ReadLevel(id, 0, 4, 2), pixels);
    EXPECT_TRUE(ReadLevel(id, 1, 2, 1).empty()) << "no chain for a bilinear draw";

    EXPECT_EQ(resources_.Texture(texture.get(), true), id);
    const std::vector<uint8_t> expected[] = {{4, 4, 5, 7, 150, 150, 150, 150}, {77, 77, 78, 79}};
    for (GLint level = 1; level <= 2; ++level) {
        const std::vector<uint8_t> read = ReadLevel(id, level, level == 1 ? 2 : 1, 1);
        const std::vector<uint8_t>& want = expected[level - 1];
        ASSERT_EQ(read.size(), want.size()) << "level " << level;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(read[i], want[i], 1) << "level " << level << ", byte " << i;
    }
    EXPECT_EQ(reloads_, 0) << "the chain is made from the device's copy";
}

}  // namespace
