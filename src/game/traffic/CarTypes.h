#pragma once

namespace game {

// Body type of a car model; tasks count served cars by it.
enum class CarType : int { SEDAN, MICRO, HATCHBACK };

// The lane a car came from, which picks the route points it obeys; Exit once served.
enum class SpawnPoint : int { point_1, point_2, Exit };

}  // namespace game
