#pragma once

namespace platform {

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Initialize() = 0;
    virtual void Vibrate() = 0;  // one short pulse
};

}  // namespace platform
