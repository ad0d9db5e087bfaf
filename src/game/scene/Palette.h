/*
 * Holds the shared colours as compile-time RGBA values, each channel from 0 to 1 and each colour
 * with alpha 1. Being constexpr at namespace scope, they can be included in several source files
 * without clashing at link time. The tutorial drawings in SettingsPanel.cpp take their grass,
 * road, lot and shop swatches from here too, so changing one of those changes the pictures as
 * well.
 */
#pragma once
#include <glm/vec4.hpp>

// The colours of the world: bright and toy-like, so the site reads well on a small screen.
namespace game::palette {

constexpr glm::vec4 grass{0.50f, 0.76f, 0.34f, 1};
constexpr glm::vec4 grassDark{0.42f, 0.67f, 0.30f, 1};
constexpr glm::vec4 sidewalk{0.90f, 0.85f, 0.76f, 1};
constexpr glm::vec4 trim{0.24f, 0.26f, 0.30f, 1};
constexpr glm::vec4 trunk{0.55f, 0.38f, 0.24f, 1};
constexpr glm::vec4 leaves{0.32f, 0.66f, 0.30f, 1};
constexpr glm::vec4 leavesLight{0.50f, 0.75f, 0.28f, 1};
constexpr glm::vec4 pine{0.20f, 0.52f, 0.36f, 1};
constexpr glm::vec4 lampLight{1.0f, 0.95f, 0.75f, 1};
constexpr glm::vec4 wallCream{0.98f, 0.92f, 0.80f, 1};
constexpr glm::vec4 wallPeach{0.98f, 0.78f, 0.62f, 1};
constexpr glm::vec4 roofTeal{0.22f, 0.58f, 0.68f, 1};
constexpr glm::vec4 roofRed{0.85f, 0.35f, 0.30f, 1};
constexpr glm::vec4 glass{0.45f, 0.66f, 0.82f, 1};
constexpr glm::vec4 fence{0.97f, 0.97f, 0.95f, 1};
constexpr glm::vec4 flowerPink{0.98f, 0.52f, 0.66f, 1};
constexpr glm::vec4 flowerYellow{1.0f, 0.84f, 0.30f, 1};
constexpr glm::vec4 asphalt{0.30f, 0.32f, 0.36f, 1};
constexpr glm::vec4 marking{0.97f, 0.97f, 0.94f, 1};
constexpr glm::vec4 kerb{0.78f, 0.78f, 0.76f, 1};
constexpr glm::vec4 concrete{0.86f, 0.86f, 0.84f, 1};
constexpr glm::vec4 white{0.97f, 0.97f, 0.97f, 1};
constexpr glm::vec4 display{0.25f, 0.75f, 0.95f, 1};
constexpr glm::vec4 barrier{0.95f, 0.82f, 0.25f, 1};
constexpr glm::vec4 lot{0.62f, 0.60f, 0.56f, 1};
constexpr glm::vec4 cone{1.0f, 0.50f, 0.12f, 1};
constexpr glm::vec4 tyre{0.12f, 0.12f, 0.13f, 1};
constexpr glm::vec4 brush{0.30f, 0.55f, 0.95f, 1};
// A bare alpha and not a colour: it has to be combined with the RGB of some other colour, since
// the entries here are all opaque.
constexpr float kRoofGlassAlpha = 0.32f;  // roofs over served cars
constexpr glm::vec4 wallMint{0.80f, 0.93f, 0.84f, 1};
constexpr glm::vec4 roofGrey{0.45f, 0.47f, 0.52f, 1};
constexpr glm::vec4 barnRed{0.78f, 0.27f, 0.22f, 1};
constexpr glm::vec4 soil{0.58f, 0.42f, 0.28f, 1};
constexpr glm::vec4 crop{0.36f, 0.62f, 0.22f, 1};
constexpr glm::vec4 wheat{0.93f, 0.80f, 0.40f, 1};
constexpr glm::vec4 hay{0.95f, 0.85f, 0.50f, 1};

}  // namespace game::palette
