#pragma once
#include <cstdint>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/rendering/Material.h"

namespace game {

class CarMovement;

// The cars of one of the spawner's queues, in order. Every change takes a new stamp, never
// given to any other change of any queue, so that a car can keep whether it is in a queue
// until that queue changes: the sensors of the queued cars ask it every frame.
class CarQueue {
public:
    using Entry = engine::Ref<CarMovement>;
    CarQueue() : stamp_(NextStamp()) {}
    CarQueue(const CarQueue& other) : cars_(other.cars_), stamp_(NextStamp()) {}
    CarQueue& operator=(const CarQueue& other) {
        cars_ = other.cars_;
        stamp_ = NextStamp();
        return *this;
    }
    CarQueue& operator=(std::initializer_list<Entry> cars) {
        cars_ = cars;
        stamp_ = NextStamp();
        return *this;
    }
    auto begin() const { return cars_.begin(); }
    auto end() const { return cars_.end(); }
    size_t size() const { return cars_.size(); }
    bool empty() const { return cars_.empty(); }
    const Entry& front() const { return cars_.front(); }
    void emplace_back(CarMovement* car);
    template <class Pred>
    void EraseIf(Pred&& pred) {
        std::erase_if(cars_, std::forward<Pred>(pred));
        stamp_ = NextStamp();
    }
    uint64_t stamp() const { return stamp_; }

private:
    static uint64_t NextStamp();
    std::vector<Entry> cars_;
    uint64_t stamp_;
};

// Puts cars on the road and owns the two queues the routing and the slots share.
class CarSpawner : public engine::Behaviour<CarSpawner> {
public:
    static CarSpawner* Insatnce;

    std::vector<engine::Ref<CarMovement>> carObj;      // car templates
    std::vector<engine::Material> carMaterials;        // paints
    std::vector<engine::Ref<engine::GameObject>> spawnPos;
    std::vector<std::string> carStationIcons;          // entry k: icon of unlockedStations[k]
    std::vector<std::string> unlockedStations;         // constant names of the unlocked kinds
    CarQueue carsInQueue;  // spawned, no slot yet
    CarQueue first_inQ;    // stopped at the decision point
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
    static void Remove(CarQueue& list, const CarMovement* car);
    int carsMade() const { return carCount; }

private:
    void MakeCar();
    int spawnIndex = 0;
    int carCount = 0;
};

}  // namespace game
