/*
 * Defines the shared instance pointer, null until an Awake sets it.
 */
#include "game/startup/LevelManager.h"

namespace game {
LevelManager* LevelManager::Insatnce = nullptr;
}
