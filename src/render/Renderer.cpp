#include "render/Renderer.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "render/Font.h"
#include "render/SpriteBatch.h"
#include "render/UiRenderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace render {

Renderer::Renderer() = default;

Renderer::~Renderer() {
    ui_.reset();
    scene_.reset();
    sprites_.reset();
    font_.reset();
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
}

bool Renderer::Init(const RendererOptions& options, std::string& error) {
    font_ = std::make_unique<Font>();
    if (!font_->Load(options.fontPath, error)) return false;
    sprites_ = std::make_unique<SpriteBatch>();
    if (!sprites_->Init(error)) return false;
    scene_ = std::make_unique<SceneRenderer>();
    if (!scene_->Init(error)) return false;
    ui_ = std::make_unique<UiRenderer>();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(options.msaaSamples, static_cast<int>(maxSamples));
    return true;
}

void Renderer::EnsureTarget(int width, int height) {
    if (samples_ <= 1 || (fbo_ && width == targetW_ && height == targetH_)) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
    }
    // Resolving needs the window's own colour format.
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // Try the resolve once; some window formats cannot take it.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        ok = glGetError() == GL_NO_ERROR;
    }
    if (!ok) {
        // No multisampling here: draw straight into the window.
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colorRb_);
        glDeleteRenderbuffers(1, &depthRb_);
        fbo_ = colorRb_ = depthRb_ = 0;
        samples_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW_ = width;
    targetH_ = height;
}

void Renderer::Render(engine::Runtime& rt) {
    int w = std::max(rt.screen.width, 1), h = std::max(rt.screen.height, 1);
    EnsureTarget(w, h);
    stats_ = FrameStats{};
    sprites_->drawCalls = 0;
    GLuint target = samples_ > 1 ? fbo_ : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDisable(GL_SCISSOR_TEST);
    if (!scene_->Render(rt, w, h, target, *sprites_, font_->Texture(), stats_)) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ui_->Render(rt, w, h, *sprites_, *font_);
    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats_.drawCalls += sprites_->drawCalls;
}

std::vector<uint8_t> ReadFrame(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows run bottom up; images run top down.
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(px.begin() + static_cast<long>(static_cast<size_t>(y) * row),
                         px.begin() + static_cast<long>(static_cast<size_t>(y + 1) * row),
                         px.begin() + static_cast<long>(static_cast<size_t>(height - 1 - y) * row));
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace render
