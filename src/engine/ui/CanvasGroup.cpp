/*
 * Combines the enabled groups on an object and its ancestors, walking upwards from the object
 * itself. With no group found, alpha is 1 and both flags are true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace engine {

namespace {

template <class F>
void ForGroups(const GameObject& go, F&& f) {
    for (const Transform* t = &go.transform; t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (!c->hasKind(CanvasGroup::kKind)) continue;
            auto* g = static_cast<const CanvasGroup*>(c.get());
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // Tested after f, so this group still counts and only those beyond it are left out.
            if (g->ignoreParentGroups) return;
        }
    }
}

}  // namespace

float GroupAlpha(const GameObject& go) {
    float a = 1.0f;
    ForGroups(go, [&](const CanvasGroup& g) {
        // Alphas multiply: 0.5 inside 0.5 gives 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool GroupsInteractable(const GameObject& go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        ok = ok && g.interactable;
        // False ends the walk, since one refusal settles the answer.
        return ok;
    });
    return ok;
}

bool GroupsBlockRaycasts(const GameObject& go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        ok = ok && g.blocksRaycasts;
        return ok;
    });
    return ok;
}

}  // namespace engine
