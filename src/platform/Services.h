#pragma once
#include "platform/CloudServices.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/MainLoopQueue.h"
#include "platform/Notifications.h"
#include "platform/PublisherKit.h"
#include "platform/Random.h"
#include "platform/WallClock.h"

namespace platform {

// The device services the game reaches, owned by whoever runs the game (the app or a
// test fixture) and published here for the game's components for as long as they run.
struct Services {
    KeyValueStore* store = nullptr;
    WallClock* clock = nullptr;
    Random* random = nullptr;
    Log* log = nullptr;
    Haptics* haptics = nullptr;
    Notifications* notifications = nullptr;
    PublisherKit* publisher = nullptr;
    CloudServices* cloud = nullptr;
    PushRegistration* push = nullptr;
    MainLoopQueue* queue = nullptr;

    static Services& Current();
    static void Install(Services* services);  // nullptr uninstalls
};

// One line to the installed log, if any.
inline void WriteLog(std::string_view line) {
    if (Log* log = Services::Current().log) log->Write(line);
}

}  // namespace platform
