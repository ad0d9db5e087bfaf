#pragma once
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/rendering/Mesh.h"
#include "render/Gl.h"
#include "render/Quality.h"

namespace engine {
class Runtime;
class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;
}  // namespace engine

namespace render {

class SpriteBatch;
class RedrawAreas;

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;  // mesh instances drawn, all cameras
    int triangles = 0;  // mesh triangles drawn, all cameras and passes
    int cameras = 0;
    int culled = 0;  // mesh objects left out as well out of view
    int shadowTriangles = 0;  // of `triangles`, those of the shadow passes
    int coarse = 0;           // mesh objects drawn from their coarse cut
    int underlaidTiles = 0;   // tiles of the kept interface drawn under the scene, as opaque
    long long redrawnPixels = 0;  // window pixels drawn again (all of them unless the last picture was kept)
};

// Draws the 3D scene: every enabled camera in depth order, lit by the first directional
// light with a shadow map, meshes instanced by kind and submesh, then world sprites and
// particle bursts.
class SceneRenderer {
public:
    // Lit per pixel or per vertex; shadows from a map of `shadowMapSize` texels a side looked
    // up `shadowTaps` times (1 or 4) a lit pixel, or with no map (0 for either) flattened
    // onto the ground when `groundShadows`, or none.
    bool Init(const QualitySettings& quality, std::string& error);
    ~SceneRenderer();

    // A frame is Begin, then Draw once or more. Begin gathers what the scene draws this
    // frame at `width` x `height`; false when no camera draws (the caller clears instead).
    bool Begin(engine::Runtime& rt, int width, int height, FrameStats& stats);
    // Everything this frame draws, each thing with its window box, into `areas` (whose
    // frame it begins), so that a kept picture is drawn again only where something moved.
    // False when the boxes cannot be told (several cameras, or shadows from a map, which
    // fall on anything).
    bool Describe(RedrawAreas& areas);
    // Into the framebuffer `target`, every camera after its clear. With the scissor test on,
    // only inside it, and the pixels there are what a whole frame would give. `underlay`,
    // when given, is called after each camera's clear and before anything of the scene:
    // what it draws at the nearest depth stays in front of everything, world sprites drawn
    // on top included. It returns whether it drew.
    // With `box` (x0, y0, x1, y1, from Describe's frame), only what Describe found
    // touching it is drawn: all a scissor to it lets through.
    void Draw(GLuint target, SpriteBatch& sprites, GLuint font, FrameStats& stats,
              const std::function<bool()>* underlay = nullptr, const glm::ivec4* box = nullptr);
    // On: each part of a camera's drawing (its clear, the interface under it, what stands,
    // the ground, the shadows) is flushed as soon as it is submitted. A software rasteriser
    // starts on a frame only when flushed, so its threads then fill the first parts while
    // this thread still submits the rest; a tiling GPU would store its tiles at each flush.
    void SetFlushParts(bool on) { flushParts_ = on; }
    // Before this frame's Begin: clears `target` as the last frame drawn whole cleared it,
    // and flushes, so that a software rasteriser's threads clear the window's memory while
    // this thread lays out the frame. The first camera drawn whole after it, when its clear
    // would be the same, leaves its own out. False (nothing done) when there is no such
    // last frame, or guessing missed the last time, or parts are not flushed as they go.
    // The target's pixels are gone: the frame must be drawn whole.
    bool ClearAhead(GLuint target, int width, int height);
    // At the end of a frame: a clear made ahead and not used is not used in the next.
    void EndFrame() { clearedAhead_ = false; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 params;  // gloss, unlit, casts shadows, -
    };
    struct Range {
        uint32_t firstIndex = 0;  // into the shared index buffer
        uint32_t count = 0;
    };
    struct Batch {
        int kind = 0, sub = 0;  // kind: a mesh of ranges_, full or coarse
        uint32_t first = 0, count = 0;  // into the instance buffer
        uint32_t casters = 0;           // the first ones cast shadows
    };
    struct SeeThrough {
        int kind = 0, sub = 0;
        uint32_t slot = 0;
        glm::vec3 center{0.0f};
        float depth = 0;
    };
    struct SpriteItem {
        const engine::SpriteRenderer* sprite = nullptr;
        const engine::ParticleSystem* particles = nullptr;
        glm::vec3 position{0.0f};
        glm::vec2 size{1.0f};
        glm::vec4 color{1.0f};
        glm::vec3 right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};  // its plane's axes
        int shape = 0;
        bool onTop = false;
        float depth = 0;
    };

    void Collect(engine::Runtime& rt, float aspect);
    int culled_ = 0, coarse_ = 0;
    void Upload();
    void ShadowPass(const engine::Camera& view, float aspect, FrameStats& stats);
    void GroundShadows(const glm::mat4& viewProj, FrameStats& stats);
    void DrawCamera(const engine::Camera& cam, int width, int height, SpriteBatch& sprites, GLuint font,
                    FrameStats& stats, const std::function<bool()>* underlay);
    // The world sprites and particles `cam` sees, far to near (kept for the camera last asked).
    void CollectSprites(const engine::Camera& cam);
    const engine::Camera* spritesFor_ = nullptr;
    // What a camera's frame is drawn with, beside its objects.
    struct View {
        glm::mat4 viewProj{1.0f};
        glm::vec3 eye{0.0f}, fwd{0.0f};
        bool lawnAsClear = false;
        glm::vec3 lawnColour{0.0f};
        bool unfogged = false;
    };
    View ViewOf(const engine::Camera& cam) const;
    // Describe's window boxes: by slot of uploaded_, and by sprite item.
    std::vector<glm::ivec4> slotBoxes_, spriteBoxes_;
    bool boxesKnown_ = false;
    // What one box draws, its instances in buffers of their own (a buffer still read by
    // queued draws is not written again in the same frame).
    std::vector<Instance> boxInstances_;
    std::vector<GLuint> boxVbos_;
    size_t nextBoxVbo_ = 0;
    int width_ = 0, height_ = 0;
    double now_ = 0;
    void BindInstances(uint32_t first);
    // `positionsOnly`: with the index lists that share corners, for the shadow passes.
    void DrawBatch(int kind, int sub, uint32_t first, uint32_t count, FrameStats& stats, bool positionsOnly = false);
    void AddParticles(const engine::ParticleSystem& ps, double now, const glm::vec3& eye, const glm::vec3& fwd);

    GLuint meshProgram_ = 0, shadowProgram_ = 0;
    GLuint flatProgram_ = 0;  // lit per vertex, for flat faces where the main program lights per pixel
    GLuint unfoggedProgram_ = 0;  // lit per vertex with no fog, for views the fog does not reach
    GLuint vao_ = 0, shadowVao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 1024;
    size_t instanceCapacity_ = 0;
    // By mesh: the full kinds, then their coarse cuts (kind + kKinds).
    static constexpr int kKinds = static_cast<int>(engine::MeshKind::Count);
    std::array<std::vector<Range>, 2 * kKinds> ranges_;
    std::array<std::vector<Range>, 2 * kKinds> shadowRanges_;
    bool coarseMeshes_ = false;
    std::array<std::vector<bool>, 2 * kKinds> flat_;  // by mesh and submesh: one normal a face
    bool Flat(int mesh, int sub) const { return flat_[static_cast<size_t>(mesh)][static_cast<size_t>(sub)]; }
    std::array<bool, kKinds> coarseWorth_{};

    struct Uniforms {
        GLint viewProj, lightViewProj, lightDir, lightColor, ambSky, ambGround, eye, fogColor, fog, shadowMap,
            shadowStrength, shadowTexel, shadowOn, normalOffset, viewDir;
    } u_{}, uFlat_{}, uUnfogged_{};
    GLint uShadowViewProj_ = -1;
    struct GroundUniforms {
        GLint viewProj = -1, lightDir = -1, groundY = -1, shade = -1;
    } uGround_;
    bool vertexLighting_ = false;
    bool groundShadows_ = false;
    bool flushParts_ = false;
    void FlushPart() const;
    // The clear of the last camera drawn whole (colour, with or without stencil), and
    // whether one was made ahead for this frame, and whether the last such one was used.
    struct Clear {
        glm::vec4 colour{0.0f};
        GLbitfield bits = 0;
        int width = 0, height = 0;
        bool operator==(const Clear& o) const { return colour == o.colour && bits == o.bits && width == o.width && height == o.height; }
    };
    // Sets what a clear of `c` needs: its colour, and every depth and stencil bit written.
    static void UseClear(const Clear& c);
    Clear lastClear_;
    bool clearedAhead_ = false, aheadMissed_ = false;
    Clear ahead_;

    // Per frame.
    std::vector<std::vector<Instance>> byBatch_;  // index mesh * kMaxSub + sub
    std::vector<uint32_t> casters_;               // casters at the front of each list
    std::vector<Instance> uploaded_;
    std::vector<Batch> batches_;
    std::vector<SeeThrough> seeThrough_;
    std::vector<const engine::Camera*> cameras_;
    std::vector<const engine::SpriteRenderer*> spriteRenderers_;
    std::vector<const engine::ParticleSystem*> particles_;
    std::vector<SpriteItem> spriteItems_;
    // The widest plane, held out of the batches: where it covers the whole view unfogged,
    // the clear paints it (it is one flat colour there) and it is not drawn at all.
    bool lawnFound_ = false;
    Instance lawn_{};
    float lawnArea_ = 0;
    uint32_t lawnSlot_ = 0;
    // What the meshes are lit by: the scene's light, or a default one when it has none.
    struct Lighting {
        glm::vec3 dir, color, sky, ground;  // dir: the way the light travels
    };
    Lighting SceneLighting() const;
    // The lawn's colour where it fills the view; false when it must be drawn.
    bool LawnAsClear(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& viewDir, float fogStart,
                     const Lighting& lit, glm::vec3& colour) const;
    const engine::Light* light_ = nullptr;
    glm::mat4 lightViewProj_{1.0f};
    bool shadowsOn_ = false;
    float shadowTexelWorld_ = 0.05f;
    static constexpr int kMaxSub = 8;
};

}  // namespace render
