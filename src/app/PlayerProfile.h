#pragma once
#include <optional>
#include <string_view>

namespace app {

// How the autoplay bot plays, on the player's clock: seconds since the first launch,
// played or not.
//  - greedy: always at the game, acting on every chance (the bot as it always was).
//  - casual: the game stays open (the phone on the desk); every 5 minutes the player
//    looks in for 30 seconds and does what the greedy player would, and nothing between.
//  - idle: opens the game twice a day for a 3-minute session and acts through it; between
//    sessions the game is in the background, no frames run and only the clock moves on,
//    so what comes in meanwhile is the offline earnings collected at the next session.
enum class PlayerKind { Greedy, Casual, Idle };

std::optional<PlayerKind> PlayerKindNamed(std::string_view name);

struct PlayerSchedule {
    static constexpr double kCasualEvery = 300, kCasualLooks = 30;
    static constexpr double kIdleEvery = 12 * 3600.0, kIdleSession = 180;

    PlayerKind kind = PlayerKind::Greedy;

    // The game is running in the foreground.
    bool GameOpen(double clock) const;
    // The player is looking at it and may tap.
    bool Acting(double clock) const;
    // When the game is opened again after `clock` (idle only; otherwise `clock`).
    double NextOpen(double clock) const;
};

}  // namespace app
