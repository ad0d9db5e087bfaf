#pragma once

namespace game {

// Fixes the income the rate is worked out from: `lastGameIncome` becomes this run's
// `gameIncome`. A run in which no car has paid yet counts one car's earning at every
// working station, so the rate never starts from nothing while stations stand ready.
// Taken when the game loses focus, and by the rewards that pay by the income rate.
void TakeIncomeSnapshot();

}  // namespace game
