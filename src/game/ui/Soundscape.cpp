#include "game/ui/Soundscape.h"

#include "game/state/SaveManager.h"

namespace game {

Soundscape* Soundscape::instance = nullptr;

namespace {

// Only on a change: a loop started again every frame would never get past its start.
void Follow(const engine::Ref<engine::AudioSource>& ref, bool want, bool& on) {
    engine::AudioSource* source = ref.get();
    if (!source || want == on) return;
    on = want;
    if (want) {
        source->Play();
    } else {
        source->Stop();
    }
}

}  // namespace

void Soundscape::Awake() { instance = this; }

void Soundscape::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Soundscape::OnEnable() {
    // Hidden, its sources stopped themselves; shown again, they start afresh.
    musicOn_ = ambientOn_ = false;
}

void Soundscape::Apply() {
    if (!SaveManager::Instance) return;
    const SaveState& s = SaveManager::Instance->state;
    Follow(music, s.isMusicOn, musicOn_);
    Follow(ambient, s.isSoundOn, ambientOn_);
}

}  // namespace game
