/*
 * Builds a complete set of local platform services and gathers their addresses in one bundle. The
 * device owns most of the parts, so the bundle is valid only while the device lives; a log or
 * clock passed in the options must outlive it too.
 */
#include "platform/LocalDevice.h"

namespace platform {

LocalDevice::LocalDevice(const LocalDeviceOptions& options)
    : log(options.log ? options.log : &consoleLog),
      clock(options.clock ? options.clock : &systemClock),
      store(options.storePath.empty() ? DeviceStore::DefaultPath() : options.storePath, log),
      random(options.seed),
      notifications(&store, log, clock, &queue),
      publisher(log, &queue),
      cloud(log, &queue),
      push(log, &queue) {
    systemClock.SetOffsetSeconds(options.clockOffsetSeconds);
    services.store = &store;
    services.clock = clock;
    services.random = &random;
    services.log = log;
    services.haptics = &haptics;
    services.notifications = &notifications;
    services.publisher = &publisher;
    services.cloud = &cloud;
    services.push = &push;
    services.queue = &queue;
}

LocalDevice::~LocalDevice() {
    // Leave no dangling bundle behind for code that outlives the device.
    if (&Services::Current() == &services) Services::Install(nullptr);
}

}  // namespace platform
