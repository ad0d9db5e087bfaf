#pragma once
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/rendering/Material.h"

namespace game {

class CarMovement;

// Puts cars on the road and owns the two queues the routing and the slots share.
class CarSpawner : public engine::Behaviour<CarSpawner> {
public:
    static CarSpawner* Insatnce;

    std::vector<engine::Ref<CarMovement>> carObj;      // car templates
    std::vector<engine::Material> carMaterials;        // paints
    std::vector<engine::Ref<engine::GameObject>> spawnPos;
    std::vector<std::string> carStationIcons;          // entry k: icon of unlockedStations[k]
    std::vector<std::string> unlockedStations;         // constant names of the unlocked kinds
    std::vector<engine::Ref<CarMovement>> carsInQueue;  // spawned, no slot yet
    std::vector<engine::Ref<CarMovement>> first_inQ;    // stopped at the decision point
    glm::vec4 alpha{1, 1, 1, 0};    // dirt layer of a clean car
    glm::vec4 noAlpha{1, 1, 1, 1};  // dirt layer of a car bound for the wash

    static constexpr float kFirstCarDelay = 1.0f;
    static constexpr float kCarInterval = 2.5f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SpawnCar(int carToSpwan);
    void AddNewCar(int _generateCar);
    engine::Routine SpawnCarsCo(int count);

    bool InQueue(const CarMovement* car) const;
    bool InFirstQueue(const CarMovement* car) const;
    // Drops a car from both queues (given a slot, or gone at the road's end).
    static void Remove(std::vector<engine::Ref<CarMovement>>& list, const CarMovement* car);
    int carsMade() const { return carCount; }

private:
    void MakeCar();
    int spawnIndex = 0;
    int carCount = 0;
};

}  // namespace game
