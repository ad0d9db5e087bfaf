#pragma once
// Quality levels of the renderer and what each one costs. Plain C++ with no GL, so the
// rules can be tested without a context.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace render {

enum class Quality { Low, Medium, High };

// What a level draws with.
struct QualitySettings {
    int msaaSamples = 0;     // 0: one sample a pixel
    int shadowMapSize = 0;   // texels a side; 0: no shadows
    int shadowTaps = 0;      // filtered lookups a lit pixel takes: 1 or 4
    float sceneScale = 1.0f; // the 3D scene's share of the window's pixels a side; the interface stays at 1
    bool pixelLighting = true;  // false: lit per vertex, the pixel only fogs
    bool groundShadows = false; // without a shadow map: what stands is flattened onto the ground, darkening it
    bool coarseMeshes = false;  // rounded shapes cut coarser, where seen from above
};

// Low is sized for a software renderer on two cores (and for the cheapest phones): no
// multisampling and no shadow map; light worked out per vertex (the meshes are low-poly,
// so flat faces look the same) and shadows cast onto the ground only. It draws at the
// window's full resolution: on a software renderer scaling a smaller picture up costs more
// than the pixels it saves. Medium lights per pixel (a softer rim, exact fog) with the same
// shadows. High is the full look: highlights, 4x multisampling and soft shadow-mapped
// shadows that fall on everything. Low and medium draw the rounded shapes (cars, pumps,
// columns, trunks) with fewer steps wherever the view looks down on them: at a phone's size
// the difference is a pixel or two, and on a software renderer every triangle counts.
inline QualitySettings SettingsFor(Quality q) {
    switch (q) {
        case Quality::Low: return {0, 0, 0, 1.0f, false, true, true};
        case Quality::Medium: return {0, 0, 0, 1.0f, true, true, true};
        case Quality::High: return {4, 2048, 4, 1.0f, true, false, false};
    }
    return {};
}

inline const char* QualityName(Quality q) {
    switch (q) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "?";
}

inline std::optional<Quality> ParseQuality(std::string_view s) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
        if (s == QualityName(q)) return q;
    }
    return std::nullopt;
}

// The level a device gets unless told otherwise, from its GL_RENDERER string. Software
// rasterisers draw on the CPU that also runs the game: low. Phone GPUs share a battery and
// a small thermal budget with everything else: medium. Anything else is a desktop GPU
// with room to spare: high.
inline Quality DefaultQualityFor(std::string_view glRenderer) {
    std::string r(glRenderer);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* word) { return r.find(word) != std::string::npos; };
    for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software", "swrast", "lavapipe",
                                 "basic render"}) {
        if (has(software)) return Quality::Low;
    }
    if (r.empty()) return Quality::Low;  // nothing known: the safe end
    // A browser hides the GPU behind its own name; most pages it shows are on phones.
    if (has("webgl")) return Quality::Medium;
    for (const char* mobile : {"mali", "adreno", "powervr", "apple", "immortalis", "videocore", "vivante", "tegra"}) {
        if (has(mobile)) return Quality::Medium;
    }
    return Quality::High;
}

}  // namespace render
