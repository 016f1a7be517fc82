// GPU copies of textures under Mesa's software driver: what becomes of the
// CPU pixels once uploaded, and which copies idleness may free.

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

}  // namespace
