#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/Gl.h"

namespace render {

// One TrueType face as a signed-distance glyph atlas: glyphs are baked once at a base
// size and stay sharp at any size on screen, with room for an outline. Glyphs outside
// the ones baked up front are added the first time they are drawn. The atlas starts as
// a strip of the rows that hold them and grows by doubling its height as others come.
class Font {
public:
    static constexpr float kBaseSize = 48.0f;  // pixel height the atlas is baked at
    static constexpr int kPadding = 6;         // distance field reach, base pixels
    static constexpr float kEdge = 128.0f / 255.0f;
    // How far one base pixel moves the field value (0..1 scale).
    static constexpr float kFieldPerPixel = (128.0f / kPadding) / 255.0f;

    struct Glyph {
        float advance = 0;                    // base pixels
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // quad from the pen, base pixels, y up
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas, v0 at the top edge
        bool visible = false;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Load(const std::string& path, std::string& error);
    const Glyph& Get(uint32_t codepoint);
    float Kerning(uint32_t a, uint32_t b) const;  // base pixels
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }    // negative
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    float capHeight() const { return capHeight_; }

    // Uploads newly baked glyphs; call with a context current before drawing.
    GLuint Texture();
    // Goes up each time the atlas grows, or fills and starts over, moving glyphs already
    // handed out.
    uint64_t generation() const { return generation_; }
    int atlasWidth() const { return kAtlasWidth; }
    int atlasHeight() const { return atlasHeight_; }

private:
    bool Bake(uint32_t codepoint, Glyph& out);

    static constexpr int kAtlasWidth = 1024;
    static constexpr int kMaxAtlasHeight = 1024;
    struct Face;
    struct File;
    std::unique_ptr<Face> face_;
    std::unique_ptr<File> file_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;  // one byte a texel, rows of kAtlasWidth
    int atlasHeight_ = 256;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool dirty_ = true;
    uint64_t generation_ = 0;
    GLuint texture_ = 0;
    float scale_ = 1, ascent_ = 0, descent_ = 0, lineGap_ = 0, capHeight_ = 0;
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace render
