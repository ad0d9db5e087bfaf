/*
 * Splits a payment among idle pictures and flies them to the counter, handing each share to
 * CoinManager on arrival. Launch files a Coin for each picture it takes; Update ages them and
 * calls Place or, at the end, Land. busy_ marks pool entries from launch to landing, so no picture
 * serves two coins. A coin must leave coins_ before Land, which reports an empty list as the last
 * landing.
 */
#include "game/economy/CoinFlyer.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "game/economy/CoinManager.h"

namespace game {

bool CoinFlyer::Launch(const glm::vec3& worldFrom, double amount) {
    engine::RectTransform* to = counter.get();
    engine::Camera* cam = engine::Camera::main();
    if (!isActiveAndEnabled() || !to || !cam || amount <= 0) return false;
    const engine::Runtime& rt = engine::Runtime::Current();
    const glm::vec3 s = cam->WorldToScreenPoint(worldFrom);
    // A depth of zero or less is not in front of the camera, though x and y may still fall on the
    // screen.
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > static_cast<float>(rt.screen.width) ||
        s.y > static_cast<float>(rt.screen.height)) {
        return false;
    }
    busy_.resize(pool.size(), false);
    std::vector<size_t> free;
    for (size_t i = 0; i < pool.size() && free.size() < static_cast<size_t>(std::max(perPayment, 1)); ++i) {
        if (!busy_[i] && pool[i]) free.push_back(i);
    }
    if (free.empty()) return false;

    // Up and out to one side, then in to the counter; each coin a little different, and
    // each payment leaning the other way from the last.
    const glm::vec2 from(s.x, s.y);
    const glm::vec2 target(to->transform().position());
    const float side = (launches_++ % 2 == 0) ? 1.0f : -1.0f;
    const float reach = glm::length(target - from);
    const auto n = static_cast<double>(free.size());
    double left = amount;
    for (size_t k = 0; k < free.size(); ++k) {
        // Runs from 0 to 1 across the payment: five coins start at -30, -15, 0, 15 and 30 around
        // the source. The max keeps a lone coin from dividing zero by zero.
        const float f = static_cast<float>(k) / static_cast<float>(std::max<size_t>(free.size() - 1, 1));
        Coin c;
        c.picture = free[k];
        c.t = -stagger * static_cast<float>(k);
        c.from = from + glm::vec2((f - 0.5f) * 60.0f, 0.0f);
        c.bend = glm::mix(from, target, 0.3f) + glm::vec2(side * (0.25f + 0.2f * f) * reach, 0.15f * reach);
        c.share = k + 1 == free.size() ? left : amount / n;  // the last takes what rounding left
        left -= c.share;
        busy_[c.picture] = true;
        engine::GameObject& pic = pool[c.picture]->gameObject();
        pic.SetActive(true);
        Place(c, 0.0f);
        coins_.push_back(c);
    }
    return true;
}

void CoinFlyer::Place(const Coin& c, float u) const {
    engine::Image* img = pool[c.picture].get();
    engine::RectTransform* to = counter.get();
    if (!img || !to) return;
    // Read on each call, so the curve still ends at a counter that moves. At u = 0.5, e is 0.5
    // too, and the point is a quarter start, half bend and a quarter target.
    const glm::vec2 target(to->transform().position());
    const float e = u * u * (3.0f - 2.0f * u);  // slow out, quick through the middle, settle in
    const float v = 1.0f - e;
    const glm::vec2 p = v * v * c.from + 2.0f * v * e * c.bend + e * e * target;
    engine::Transform& tr = img->gameObject().transform;
    tr.SetPosition(glm::vec3(p, 0.0f));
    // Pops up at the car, a touch smaller as it reaches the counter.
    const float size = std::min(1.0f, 0.5f + u * 5.0f) * (1.0f - 0.3f * e);
    tr.SetLocalScale(glm::vec3(size, size, 1.0f));
}

void CoinFlyer::Land(const Coin& c) {
    if (engine::Image* img = pool[c.picture].get()) img->gameObject().SetActive(false);
    busy_[c.picture] = false;
    if (engine::PressSquash* p = pulse.get()) p->Punch(landingPulse);
    if (CoinManager* cm = CoinManager::instance) cm->CoinsLanded(c.share, coins_.empty());
}

void CoinFlyer::Update() {
    if (coins_.empty()) return;
    const float dt = engine::Runtime::Current().time.unscaledDeltaTime;
    for (size_t i = 0; i < coins_.size();) {
        Coin& c = coins_[i];
        c.t += dt;
        if (c.t < flightSeconds) {
            Place(c, std::max(c.t, 0.0f) / flightSeconds);
            ++i;
            continue;
        }
        // Copied because erasing invalidates c. The index stays put, as the next coin moves into
        // this place.
        Coin landed = c;
        coins_.erase(coins_.begin() + static_cast<std::ptrdiff_t>(i));
        Land(landed);
    }
}

void CoinFlyer::OnDisable() {
    // Each share is still handed over, so the counter is not left short of coins that never
    // arrive.
    while (!coins_.empty()) {
        Coin c = coins_.back();
        coins_.pop_back();
        Land(c);
    }
}

void CoinFlyer::RemapRefs(const engine::RefMap& m) {
    for (auto& p : pool) p.Remap(m);
    counter.Remap(m);
    pulse.Remap(m);
}

}  // namespace game
