#include "render/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#endif

#include "engine/Runtime.h"
#include "render/Font.h"
#include "render/GlTexture.h"
#include "render/Shader.h"
#include "render/SpriteBatch.h"
#include "render/UiRenderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace render {

namespace {

// The renderer whose frame the window holds: a kept picture is only built on if it is
// this one's (several renderers may draw into one window, as tests compare them).
const Renderer* g_windowDrawnBy = nullptr;

}  // namespace

bool WindowKeepsPixels() {
#ifdef __EMSCRIPTEN__
    return false;  // a canvas keeps them only when made to, at a cost
#else
    if (!epoxy_has_egl()) return false;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint behaviour = 0, buffer = 0, id = 0, type = 0, count = 0;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED) return true;
    if (eglQuerySurface(display, surface, EGL_RENDER_BUFFER, &buffer) && buffer == EGL_SINGLE_BUFFER) return true;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &id)) return false;
    const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count != 1) return false;
    if (!eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &type)) return false;
    // A configuration for pbuffers alone: this surface is one.
    return (type & EGL_PBUFFER_BIT) && !(type & EGL_WINDOW_BIT);
#endif
}

bool AskWindowToKeepPixels() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (!epoxy_has_egl()) return false;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint id = 0, type = 0, count = 0, behaviour = 0;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &id)) return false;
    const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count != 1) return false;
    if (!eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &type)) return false;
    if (!(type & EGL_WINDOW_BIT) || !(type & EGL_SWAP_BEHAVIOR_PRESERVED_BIT)) return false;
    const bool asked = eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    eglGetError();  // a refusal leaves its error behind
    // What the surface says now, not what was asked.
    return asked && eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
#endif
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (g_windowDrawnBy == this) g_windowDrawnBy = nullptr;
    ui_.reset();
    scene_.reset();
    if (scaleProgram_) glDeleteProgram(scaleProgram_);
    if (scaleVao_) glDeleteVertexArrays(1, &scaleVao_);
    sprites_.reset();
    font_.reset();
    msaa_.Release();
    scaled_.Release();
    kept_.Release();
}

void Renderer::SetInterfaceCache(bool on) {
    if (ui_) ui_->SetCache(on);
}

void Renderer::SetKeepPicture(bool on) {
    keepPicture_ = on;
    areas_.Forget();
}

void Renderer::Target::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (texture) glDeleteTextures(1, &texture);
    if (depth) glDeleteRenderbuffers(1, &depth);
    *this = Target{};
}

bool Renderer::Init(const RendererOptions& options, std::string& error) {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    quality_ = options.quality.value_or(DefaultQualityFor(name ? name : ""));
    settings_ = SettingsFor(quality_);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    settings_.msaaSamples = std::min(settings_.msaaSamples, static_cast<int>(maxSamples));
    if (settings_.msaaSamples < 2) settings_.msaaSamples = 0;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    settings_.shadowMapSize = std::min(settings_.shadowMapSize, static_cast<int>(maxTexture));
    settings_.sceneScale = std::clamp(settings_.sceneScale, 0.25f, 1.0f);
    // Resolving needs the window's own colour format.
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    colorFormat_ = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
    // Ground shadows darken each pixel once by the stencil. A window without one (a
    // browser's canvas asks for none) gets the scene drawn offscreen and copied in.
    GLint stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    while (glGetError() != GL_NO_ERROR) {
    }
    ownTarget_ = settings_.groundShadows && settings_.shadowMapSize == 0 && settings_.msaaSamples < 2 && stencilBits == 0;
    // With a shadow map a moving caster darkens whatever lies under it, and multisampled
    // frames are resolved whole: those levels draw every frame whole.
    const bool keepable = settings_.msaaSamples < 2 && settings_.shadowMapSize == 0 && !ownTarget_;
    const bool software = DefaultQualityFor(name ? name : "") == Quality::Low;
    // A software rasteriser presents a window by copying its back buffer out whole (Mesa's
    // on X11 puts it to the server as an image), so keeping that buffer costs it nothing
    // more, and spares the copy of a picture kept apart (1 to 3 ms a frame at 540x960 on
    // two cores). A GPU flips buffers instead: preserving would add a copy there.
    if (keepable && software && !options.keepInTarget.value_or(false)) AskWindowToKeepPixels();
    windowKeeps_ = keepable && WindowKeepsPixels();
    // A copy of the whole window costs a software rasteriser about 3 ms on two cores at
    // 540x960, less than the 5 a frame drawn whole costs beyond a kept one; on a GPU both
    // are small, and the copy is not worth its memory.
    keepInTarget_ = keepable && options.keepInTarget.value_or(!windowKeeps_ && software);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (const char* full = std::getenv("ROADSIDE_FULL_REDRAW"); full && std::strcmp(full, "0") != 0) keepPicture_ = false;

    font_ = std::make_unique<Font>();
    if (!font_->Load(options.fontPath, error)) return false;
    sprites_ = std::make_unique<SpriteBatch>();
    if (!sprites_->Init(error)) return false;
    scene_ = std::make_unique<SceneRenderer>();
    if (!scene_->Init(settings_, error)) return false;
    // On llvmpipe a frame drawn whole comes about a fifth sooner on two cores.
    scene_->SetFlushParts(software);
    ui_ = std::make_unique<UiRenderer>();
    return true;
}

bool Renderer::MakeTarget(Target& t, int width, int height, int samples, bool withDepth) {
    t.Release();
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 0) {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat_, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    } else {
        // A texture, drawn scaled into the window by a quad: a software renderer's scaling
        // blit costs several times as much.
        t.texture = MakeTargetTexture(colorFormat_, width, height, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    }
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Stencil comes free in the same 32 bits; ground shadows use it.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        t.Release();
        return false;
    }
    t.width = width;
    t.height = height;
    t.samples = samples;
    return true;
}

bool Renderer::EnsureTargets(int sceneW, int sceneH, int windowW, int windowH) {
    const bool scaled = sceneW != windowW || sceneH != windowH || ownTarget_;
    const int samples = settings_.msaaSamples;
    bool fresh = false;
    if (samples > 1 && (msaa_.width != sceneW || msaa_.height != sceneH)) {
        if (!MakeTarget(msaa_, sceneW, sceneH, samples, true)) return false;
        fresh = true;
    }
    if (scaled && (scaled_.width != sceneW || scaled_.height != sceneH)) {
        if (!MakeTarget(scaled_, sceneW, sceneH, 0, samples <= 1)) return false;
        fresh = true;
    }
    if (!scaled) scaled_.Release();
    if (fresh && samples > 1) {
        // Try the resolve once; some window formats cannot take it.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled ? scaled_.fbo : 0);
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        bool ok = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) return false;
    }
    return true;
}

void Renderer::Render(engine::Runtime& rt) {
    const int w = std::max(rt.screen.width, 1), h = std::max(rt.screen.height, 1);
    int sw = w, sh = h;
    if (settings_.sceneScale < 0.999f) {
        sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * settings_.sceneScale)));
        sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * settings_.sceneScale)));
    }
    if (!targetsFailed_ && !EnsureTargets(sw, sh, w, h)) {
        // Nothing offscreen works here: the scene goes straight into the window.
        msaa_.Release();
        scaled_.Release();
        settings_.msaaSamples = 0;
        settings_.sceneScale = 1.0f;
        targetsFailed_ = true;
    }
    if (targetsFailed_) sw = w, sh = h;
    const bool scaled = scaled_.fbo != 0;
    // Drawn whole or not, a picture kept apart goes through its target: a texture's edges
    // may fall on other pixels than the window's, so a frame drawn whole to compare with
    // must be drawn there too.
    const bool inTarget = keepInTarget_ && !msaa_.fbo && !scaled && EnsureKept(w, h);
    if (!inTarget) kept_.Release();
    // Where the frame is drawn, interface included: the window, unless it is kept apart.
    const GLuint window = inTarget ? kept_.fbo : 0;
    const GLuint target = msaa_.fbo ? msaa_.fbo : scaled ? scaled_.fbo : window;

    stats_ = FrameStats{};
    sprites_->drawCalls = 0;
    // After a frame drawn whole for a reason that lasts (the view panning, a panel sliding
    // in), another is likely: its clear goes to GL first, for a software rasteriser's
    // threads to clear the window while this one lays out the interface and the scene.
    // The frame is then drawn whole.
    const bool clearedAhead = wholeLast_ && target == window && scene_->ClearAhead(target, w, h);
    // The interface first: its wholly opaque tiles go in before the scene, which is then
    // not shaded under them (not with samples: they would need resolving alike).
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ui_->Prepare(rt, w, h, target, *sprites_, *font_);
    const bool underlay = !msaa_.fbo && sw == w && sh == h;
    const std::function<bool()> drawUnderlay = [this] { return ui_->DrawUnderlay(); };
    glDisable(GL_SCISSOR_TEST);
    const bool drew = scene_->Begin(rt, sw, sh, stats_);
    // Over last frame's picture, only where it can differ: the window (or the picture's
    // own target) must hold that picture, this renderer's and whole, and the interface's
    // pixels of both frames be kept ones, so that where its quads are the same its pixels
    // are too.
    const bool uiKept = ui_->keptThisFrame();
    const bool overLast = keepsPicture() && target == window && underlay && drew &&
                          (inTarget || g_windowDrawnBy == this) && uiKept && uiKeptLast_;
    uiKeptLast_ = uiKept;
    bool partial = false;
    // Drawn whole for a reason likely to hold next frame too: every frame is, or the
    // interface is drawn straight (a panel sliding in), or the view or most of the window moved.
    bool wholeAgain = !keepsPicture() || !uiKept;
    if (overLast && scene_->Describe(areas_)) {
        for (const glm::ivec4& r : ui_->ChangedRects()) areas_.AddChanged(r);
        areas_.EndFrame();
        partial = !areas_.all();
        wholeAgain = wholeAgain || areas_.moved();
    } else {
        areas_.Forget();
        // Begun now, so that the next frame can compare with this one.
        if (keepsPicture() && drew && scene_->Describe(areas_)) areas_.EndFrame();
    }
    g_windowDrawnBy = this;
    // Guessed wrong: drawn whole all the same, and not guessed for the next frame, which
    // may then draw only what changes again.
    const bool missed = clearedAhead && partial;
    if (missed) partial = false;
    if (partial) {
        // Each box whole, as a full frame draws it; boxes that overlap draw the same pixels.
        glEnable(GL_SCISSOR_TEST);
        for (const glm::ivec4& b : areas_.boxes()) {
            glScissor(b.x, b.y, b.z - b.x, b.w - b.y);
            scene_->Draw(target, *sprites_, font_->Texture(), stats_, &drawUnderlay, &b);
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.x, b.y, b.z - b.x, b.w - b.y);
            ui_->Finish(&b);
            glEnable(GL_SCISSOR_TEST);
        }
        glDisable(GL_SCISSOR_TEST);
        CopyKept(w, h);
        stats_.redrawnPixels = areas_.area();
        stats_.drawCalls += sprites_->drawCalls;
        stats_.underlaidTiles = ui_->underlaidTiles();
        scene_->EndFrame();
        wholeLast_ = false;
        return;
    }
    stats_.redrawnPixels = static_cast<long long>(w) * h;
    if (drew) {
        scene_->Draw(target, *sprites_, font_->Texture(), stats_, underlay ? &drawUnderlay : nullptr);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, sw, sh);
        glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (msaa_.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled ? scaled_.fbo : 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawScaled(w, h);
    }
    // The interface draws its own smooth edges, so it needs no samples of its own and
    // stays sharp at the window's full resolution.
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    ui_->Finish();
    CopyKept(w, h);
    stats_.drawCalls += sprites_->drawCalls;
    stats_.underlaidTiles = ui_->underlaidTiles();
    scene_->EndFrame();
    wholeLast_ = drew && !missed && wholeAgain;
}

bool Renderer::EnsureKept(int w, int h) {
    if (kept_.fbo && kept_.width == w && kept_.height == h) return true;
    if (!MakeTarget(kept_, w, h, 0, true)) {
        keepInTarget_ = false;  // not here, then
        return false;
    }
    areas_.Forget();  // it holds nothing yet
    return true;
}

void Renderer::CopyKept(int w, int h) {
    if (!kept_.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.drawCalls;
}

namespace {

// One triangle over the whole window, its texture coordinates from 0 to 1 across it.
const char* kScaleVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kScaleFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_scene;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = vec4(texture(u_scene, v_uv).rgb, 1.0); }
)";

}  // namespace

void Renderer::DrawScaled(int w, int h) {
    if (!scaleProgram_ && !scaleFailed_) {
        std::string error;
        scaleProgram_ = BuildProgram(kScaleVertex, kScaleFragment, error);
        scaleFailed_ = scaleProgram_ == 0;
        if (scaleProgram_) {
            glGenVertexArrays(1, &scaleVao_);
            glUseProgram(scaleProgram_);
            glUniform1i(glGetUniformLocation(scaleProgram_, "u_scene"), 0);
        }
    }
    if (!scaleProgram_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scaled_.width, scaled_.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(scaleProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaled_.texture);
    glBindVertexArray(scaleVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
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
