#pragma once
#include "platform/Haptics.h"

namespace platform {

// Desktop and tests have no motor: pulses are only counted.
class LocalHaptics : public Haptics {
public:
    void Initialize() override { initialized = true; }
    void Vibrate() override { ++pulses; }

    bool initialized = false;
    int pulses = 0;
};

}  // namespace platform
