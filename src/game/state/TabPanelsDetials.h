#pragma once

namespace game {

// One bought vanity item (station or environment tab). The name's spelling is also the element
// name in save files, so it stays as it is.
struct TabPanelsDetials {
    int upgradeIndex = 0;
    int itemIndex = 0;
    double coinAmt = 0;
    int diamondAmt = 0;
    int incomeValue = 0;

    bool operator==(const TabPanelsDetials&) const = default;
};

}  // namespace game
