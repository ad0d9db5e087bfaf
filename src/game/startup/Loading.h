#pragma once
#include "engine/Component.h"

namespace game {

// Brings up the publisher kit, the cloud services and push registration, and opens the
// game scene 3 s after the kit is ready.
class Loading : public engine::Behaviour<Loading> {
public:
    static constexpr int kGameSceneIndex = 1;
    static constexpr float kSceneDelaySeconds = 3.0f;

    void Awake() override;
    void Start() override;
    void OnSdkReady();
    engine::Routine LoadSceneCo();
    void RegisterPushNotification();
    engine::Routine RequestLocalNotificationPermission();
};

}  // namespace game
