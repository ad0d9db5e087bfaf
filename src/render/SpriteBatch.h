#pragma once
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "render/Gl.h"

namespace render {

// What a sprite quad's fragment shader draws.
enum class SpriteShape : int {
    Rect = 0,     // flat colour, corners rounded by params.y
    Pill = 1,
    Coin = 2,
    Diamond = 3,
    Spinner = 4,
    Circle = 5,
    Star = 6,
    Arrow = 7,
    Button = 8,   // rounded button with a darker lower lip
    ArrowDown = 9,
    FlatButton = 10,  // a button that cannot be pressed: flat, outlined, no lip
    PumpBadge = 11,   // 11 to 16: round badges with a white rim and a white pictogram
    DropBadge = 12,
    TyreBadge = 13,
    ClockBadge = 14,
    CarBadge = 15,
    CoinsBadge = 16,
    Glyph = 20,   // a letter from the font atlas; params.y is the edge of the field
    Lock = 21,
    Close = 22,   // round button with an X
    Check = 23,
    PointerUp = 24,
    PointerDown = 25,
    ListTile = 26,     // 26 to 28: rounded square tiles with a white pictogram
    WrenchTile = 27,
    ShopTile = 28,
    Alert = 29,        // notification dot with an exclamation mark
    LevelBadge = 30,   // long hexagon that a label sits on
};

// How a sprite name is drawn: its shape and the colour it has of its own, which the
// image's colour multiplies ("button_green" is green under a white image colour).
struct SpriteLook {
    SpriteShape shape = SpriteShape::Rect;
    glm::vec4 tint{1.0f};
};
SpriteLook LookForSprite(std::string_view name);

// Batches the quads of interface images, letters and world sprites into few draws. Each
// quad carries its own shape; each run of quads drawn by the same program (flat shapes,
// letters, pictograms) is one draw call.
class SpriteBatch {
public:
    struct Quad {
        glm::vec3 corners[4];  // lower left, lower right, upper right, upper left
        glm::vec2 half{1.0f};  // half size of the shape in the units of `local`
        glm::vec4 color{1.0f};
        SpriteShape shape = SpriteShape::Rect;
        float radius = 0;      // Rect corner radius; Glyph edge
        int fillMethod = 0;    // engine::FillMethod
        float fillAmount = 1;
        glm::vec2 uv0{0.0f}, uv1{0.0f};  // Glyph atlas, uv0 at the upper left
    };

    bool Init(std::string& error);
    ~SpriteBatch();

    void Begin(const glm::mat4& viewProjection, GLuint fontTexture);
    void Add(const Quad& q);
    void Flush();
    int drawCalls = 0;

private:
    struct Vertex {
        float pos[3];
        float local[2];
        float half[2];
        float color[4];
        float params[4];
        float uv[2];
    };
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, font = -1;
    };
    // The program a quad is drawn with: 0 flat rectangles, pills and circles; 1 letters;
    // 2 everything else (buttons, coins, badges, tiles...).
    static int FamilyOf(const Quad& q);

    static constexpr int kMaxQuads = 8192;
    static constexpr int kFamilies = 3;
    Program programs_[kFamilies];
    int family_ = 0;  // the program the pending quads need
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::vector<Vertex> verts_;
    glm::mat4 viewProj_{1.0f};
    GLuint font_ = 0;
};

}  // namespace render
