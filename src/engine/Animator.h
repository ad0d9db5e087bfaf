#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {

// Plays named animation states; the state names are scene data.
class Animator : public Behaviour<Animator> {
public:
    void Play(const std::string& stateName) {
        state = stateName;
        ++plays;
    }
    std::string state;
    int plays = 0;
};

}  // namespace engine
