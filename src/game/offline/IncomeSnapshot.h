#pragma once

namespace game {

// Fixes the income the rate is worked out from: `lastGameIncome` becomes this run's
// `gameIncome`. A run in which no car has paid yet counts one car's earning at every
// working station, so the rate never starts from nothing while stations stand ready.
// Taken when the game loses focus; the task cards' coin rewards and the conference
// invitation take it too, before they work out their rewards from the rate.
void TakeIncomeSnapshot();

}  // namespace game
