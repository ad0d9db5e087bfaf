/*
 * Runs start-up along two paths that do not wait for each other. Awake hooks up the publisher kit,
 * whose ready notice starts LoadSceneCo: push registration, a delay, then the game scene. Start
 * brings up the cloud services and their analytics. Callbacks that need the component hold an
 * engine::Ref and test it, since it may be gone when they run.
 */
#include "game/startup/Loading.h"

#include <memory>

#include "engine/Runtime.h"
#include "platform/Services.h"

namespace game {

namespace {

using platform::WriteLog;

}  // namespace

void Loading::Awake() {
    auto* kit = platform::Services::Current().publisher;
    if (!kit) return;
    // The listener goes in before the kit starts so no ready notice is missed.
    engine::Ref<Loading> self(this);
    kit->SetReadyListener([self] {
        if (Loading* l = self.get()) l->OnSdkReady();
    });
    kit->Initialize();
}

void Loading::Start() {
    auto* cloud = platform::Services::Current().cloud;
    WriteLog("Initializing cloud services");
    if (!cloud) return;
    cloud->InitializeAsync([cloud](std::optional<std::string> error) {
        // Analytics starts only when init gave no error; its own error then takes the same
        // variable and is logged below.
        if (!error) error = cloud->StartAnalytics();
        if (error) WriteLog("init error: " + *error);
    });
}

void Loading::OnSdkReady() { StartRoutine(LoadSceneCo()); }

engine::Routine Loading::LoadSceneCo() {
    // Nothing here awaits the token or the permission answer, so neither holds up the scene.
    RegisterPushNotification();
    co_await engine::Wait(kSceneDelaySeconds);
    engine::Runtime::Current().LoadScene(kGameSceneIndex);
}

void Loading::RegisterPushNotification() {
    auto* push = platform::Services::Current().push;
    if (!push) return;
    engine::Ref<Loading> self(this);
    push->RegisterAsync([self](platform::PushResult result) {
        if (!result.ok) {
            WriteLog("Failed to retrieve a push notification token: " + result.tokenOrError);
            return;
        }
        auto* notifications = platform::Services::Current().notifications;
        if (!notifications) {
            WriteLog("Failed to retrieve a push notification token: no notification service");
            return;
        }
        notifications->Initialize("default", "Notifications", "Main notifications");
        // A token that arrives after start-up has ended asks no permission this run.
        if (Loading* l = self.get()) l->StartRoutine(l->RequestLocalNotificationPermission());
    });
}

engine::Routine Loading::RequestLocalNotificationPermission() {
    auto* notifications = platform::Services::Current().notifications;
    // Shared ownership keeps the status alive for a late callback even if this routine has already
    // ended.
    auto answer = std::make_shared<platform::PermissionStatus>(platform::PermissionStatus::Pending);
    *answer = notifications->RequestPermission([answer](platform::PermissionStatus s) { *answer = s; });
    // The answer can come at once as the return value or later through the callback; only Pending
    // needs the wait.
    if (*answer == platform::PermissionStatus::Pending) {
        engine::WaitUntil answered{[answer] { return *answer != platform::PermissionStatus::Pending; }};
        co_await answered;
    }
    WriteLog(std::string("Permission result: ") + platform::PermissionStatusName(*answer));
    // Reached after any answer, so a refusal also clears old notifications and the badge.
    notifications->CancelAllScheduled();
    notifications->CancelAllDelivered();
    notifications->SetBadge(0);
}

}  // namespace game
