/*
 * Turns a font file into a distance-field atlas in memory and a GL texture copied from it, and
 * decodes UTF-8 into the code points used to look glyphs up. Load opens the file, reads the
 * metrics and bakes printable ASCII; after that Get bakes whatever is missing, and Texture uploads
 * the atlas if anything changed. Load must succeed before the other glyph calls, and a frame's
 * glyphs should be fetched before Texture. Baking can move or drop earlier glyphs, which the
 * generation counter signals.
 */
#include "render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace render {

struct Font::Face {
    stbtt_fontinfo info;
};

// The face's file, which glyphs are baked from as they are first met. Mapped where that
// can be done: only the few tables and outlines read are ever paged in, and they stay
// clean pages of the file.
struct Font::File {
    const unsigned char* data = nullptr;
    size_t size = 0;
    void* map = nullptr;
    // Holds the bytes when the file is not mapped; data then points into it.
    std::vector<unsigned char> copy;

    ~File() {
#ifndef __EMSCRIPTEN__
        if (map) munmap(map, size);
#endif
    }
    // Tries a mapping first and falls back to reading the whole file. An empty file can still
    // return true here with size 0, which Load then turns down.
    bool Open(const std::string& path) {
#ifndef __EMSCRIPTEN__
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && st.st_size > 0) {
                void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (m != MAP_FAILED) {
                    map = m;
                    size = static_cast<size_t>(st.st_size);
                    data = static_cast<const unsigned char*>(m);
                }
            }
            // The mapping stays valid after its descriptor is closed.
            close(fd);
            if (data) return true;
        }
#endif
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        copy.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        data = copy.data();
        size = copy.size();
        return true;
    }
};

Font::Font() : face_(std::make_unique<Face>()) {}

// Deleting the texture needs its GL context current, so a font that has uploaded one must go
// before the context does.
Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::Load(const std::string& path, std::string& error) {
    auto file = std::make_unique<File>();
    if (!file->Open(path)) {
        error = "cannot open font " + path;
        return false;
    }
    // stb_truetype keeps pointers into these bytes rather than copying them, so the file has to
    // live as long as face_ is used for baking or kerning.
    file_ = std::move(file);
    if (file_->size < 12 ||
        !stbtt_InitFont(&face_->info, file_->data, stbtt_GetFontOffsetForIndex(file_->data, 0))) {
        error = "not a TrueType font: " + path;
        return false;
    }
    scale_ = stbtt_ScaleForPixelHeight(&face_->info, kBaseSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face_->info, &a, &d, &g);
    ascent_ = static_cast<float>(a) * scale_;
    descent_ = static_cast<float>(d) * scale_;
    lineGap_ = static_cast<float>(g) * scale_;
    int x0, y0, x1, y1;
    // The top of a flat-topped H, or 70% of the ascent when the font has no such outline.
    capHeight_ = stbtt_GetCodepointBox(&face_->info, 'H', &x0, &y0, &x1, &y1) ? static_cast<float>(y1) * scale_ : ascent_ * 0.7f;
    // The atlas must have its size before the first Get, as Bake writes straight into it.
    atlas_.assign(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight_), 0);
    for (uint32_t c = 32; c < 127; ++c) Get(c);
    return true;
}

bool Font::Bake(uint32_t codepoint, Glyph& out) {
    int glyph = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint));
    // Glyph 0 is the font's missing-glyph shape. It is accepted for '?' alone, so the fallback in
    // Get ends there instead of recursing.
    if (glyph == 0 && codepoint != '?') return false;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face_->info, glyph, &adv, &lsb);
    out.advance = static_cast<float>(adv) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The field is 128 on the outline and changes by 128 / 6, about 21.3, per base pixel, reaching
    // 0 six pixels outside. The returned box already includes that padding.
    unsigned char* sdf = stbtt_GetGlyphSDF(&face_->info, scale_, glyph, kPadding, 128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (!sdf) {
        out.visible = false;  // a space
        return true;
    }
    // Glyphs are packed left to right in rows as tall as their tallest glyph, with a texel between
    // neighbours to keep linear filtering from mixing them.
    if (penX_ + w + 1 > kAtlasWidth) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    while (penY_ + h + 1 > atlasHeight_ && atlasHeight_ < kMaxAtlasHeight) {
        // Twice the height: the rows kept where they are, the glyphs' coordinates halved
        // (exactly, so they sample the same texels).
        atlasHeight_ *= 2;
        atlas_.resize(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight_), 0);
        for (auto& [cp, g] : glyphs_) {
            g.v0 *= 0.5f;
            g.v1 *= 0.5f;
        }
        // Quads built from the old v coordinates now point at the wrong rows; callers holding any
        // must rebuild them.
        ++generation_;
    }
    if (penY_ + h + 1 > atlasHeight_) {
        // Full: start over; glyphs on screen are baked again as they are drawn.
        std::fill(atlas_.begin(), atlas_.end(), 0);
        // References returned by earlier Get calls die here, so a caller should copy a Glyph it
        // wants to keep across further lookups.
        glyphs_.clear();
        ++generation_;
        penX_ = penY_ = 1;
        rowHeight_ = 0;
    }
    for (int y = 0; y < h; ++y) {
        std::copy_n(sdf + y * w, w, atlas_.begin() + (penY_ + y) * kAtlasWidth + penX_);
    }
    stbtt_FreeSDF(sdf, nullptr);
    // Taken after any growth, so the new glyph is measured against the final height and needs no
    // halving.
    const float du = 1.0f / static_cast<float>(kAtlasWidth), dv = 1.0f / static_cast<float>(atlasHeight_);
    out.x0 = static_cast<float>(xoff);
    out.x1 = static_cast<float>(xoff + w);
    // stb measures y downward from the baseline, quads upward: yoff -40 with h 46 gives y0 -6 and
    // y1 40.
    out.y0 = static_cast<float>(-(yoff + h));
    out.y1 = static_cast<float>(-yoff);
    out.u0 = static_cast<float>(penX_) * du;
    out.u1 = static_cast<float>(penX_ + w) * du;
    out.v0 = static_cast<float>(penY_) * dv;
    out.v1 = static_cast<float>(penY_ + h) * dv;
    out.visible = true;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    dirty_ = true;
    return true;
}

const Font::Glyph& Font::Get(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (!Bake(codepoint, g)) {
        if (codepoint == '?') return glyphs_[codepoint] = g;
        const Glyph& q = Get('?');
        // Stored under the missing code point too, so the font is not searched again for it.
        // Inserting into an unordered_map leaves the reference q valid even if it rehashes.
        return glyphs_[codepoint] = q;
    }
    return glyphs_[codepoint] = g;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(a), static_cast<int>(b))) * scale_;
}

GLuint Font::Texture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        dirty_ = true;
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Specifies the whole image anew, as the atlas may have grown since the last upload.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
        dirty_ = false;
    }
    return texture_;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
        // continuation byte or an impossible lead.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so valid text after a broken sequence survives: E2 82 41
            // reads as U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace render
