#pragma once
#include <cstdint>
#include <string>

#include "platform/DeviceStore.h"
#include "platform/LocalCloudServices.h"
#include "platform/LocalHaptics.h"
#include "platform/LocalNotifications.h"
#include "platform/LocalPublisherKit.h"
#include "platform/Logs.h"
#include "platform/MainLoopQueue.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"

namespace platform {

struct LocalDeviceOptions {
    std::string storePath;      // empty = DeviceStore::DefaultPath(); ":memory:" = throwaway
    uint64_t seed = 1;
    Log* log = nullptr;         // null = the device's own ConsoleLog
    WallClock* clock = nullptr; // null = the device's own SystemClock
    double clockOffsetSeconds = 0;  // added to the device's own SystemClock
};

// One of each desktop service, wired together and published as a Services bundle. The
// members are public so the headless runner and tests can script them, e.g.
// device.push.failure = "no network".
struct LocalDevice {
    explicit LocalDevice(const LocalDeviceOptions& options = {});
    ~LocalDevice();
    LocalDevice(const LocalDevice&) = delete;
    LocalDevice& operator=(const LocalDevice&) = delete;

    // Makes this device Services::Current() until it is destroyed or another is installed.
    void Install() { Services::Install(&services); }

    // Declared in construction order: the services below depend on those above.
    ConsoleLog consoleLog;
    Log* log;
    MainLoopQueue queue;
    SystemClock systemClock;
    WallClock* clock;
    DeviceStore store;
    Random random;
    LocalHaptics haptics;
    LocalNotifications notifications;
    LocalPublisherKit publisher;
    LocalCloudServices cloud;
    LocalPushRegistration push;
    Services services;
};

}  // namespace platform
