// The save point after every served car: serialise, store, read back and parse, beside
// the raw store write + read of the same text, so the ratio shows what our code adds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/Runtime.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveManager.h"
#include "platform/Services.h"
#include "platform/SqliteStore.h"

namespace {

// Fills the lists so that the text has the bulk of a well-played save. The values are fixed or
// computed from the index, so the benchmarks all start from the same record.
game::SaveState FullRecord() {
    game::SaveState s;
    s.totalCoins = 123456.789;
    s.totalDiamonds = 42;
    s.stationsUnlocked = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        // Values go in by position and must follow the struct's field order; station 4 gets 14, 3,
        // 1, 3.7, 60 and 750.
        s.gasStationDetails.push_back({false, 10 + i, 3, 1, 2.5f + 0.3f * static_cast<float>(i),
                                       12.0 * (i + 1), 150.0 * (i + 1)});
    }
    s.addedUpgradeIndex = {0, 1, 3};
    s.questionIndex = {4, 9, 2};
    s.currEventIndex = {5, 6};
    s.currEvent = {{"Serve 20 cars at the petrol pump", 7, 20, game::EventType_::PETROL, game::EventType_::SEDAN},
                   {"Earn 5000 coins", 1200, 5000, game::EventType_::COIN, game::EventType_::NONE}};
    for (int i = 0; i < 5; ++i) s.stationVanityDeatils.push_back({i, i % 3, 500.0 * i, 10 + i, 5 * i});
    for (int i = 0; i < 3; ++i) s.envVanityDeatils.push_back({i, 1, 800.0, 20, 10});
    s.buyItemIndex = {0, 2};
    s.playTime = 3600.5f;
    return s;
}

// Members are destroyed in reverse order, so the runtime and its manager go before the store.
// `services` points at `store` and the scene builder captures `this`, so a Fixture must stay where
// it was made.
struct Fixture {
    std::string path;
    platform::SqliteStore store;
    platform::Services services;
    engine::Runtime rt;
    game::SaveManager* manager = nullptr;

    static std::string TempPath() {
        auto dir = std::filesystem::temp_directory_path() / ("roadside-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return (dir / "save.db").string();
    }
    Fixture() : path(TempPath()), store(path) {
        services.store = &store;
        platform::Services::Install(&services);
        rt.RegisterScene(0, "bench", [this](engine::Scene& s) {
            manager = s.CreateObject("SaveManager").AddComponent<game::SaveManager>();
            manager->saveKey = "RoadsideSave";
        });
        rt.LoadScene(0);
        rt.Step(0);
        // Set after the step, so the full record replaces whatever opening the scene left in the
        // state.
        manager->state = FullRecord();
    }
    ~Fixture() {
        platform::Services::Install(nullptr);
        // Removes the whole per-process folder. Two fixtures alive at once would share one
        // database, and the first to go would delete it.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
};

// Adding coins before each save keeps the record from being the same twice running. The size is
// taken after the loop, untimed.
void BM_SavePoint(benchmark::State& st) {
    Fixture f;
    for (auto _ : st) {
        f.manager->state.totalCoins += 12;  // a car paid
        f.manager->UpdateState();
    }
    st.counters["bytes"] = static_cast<double>(game::SaveHelper::Serialize(f.manager->state).size());
}
BENCHMARK(BM_SavePoint)->Unit(benchmark::kMicrosecond);

void BM_RawStoreWriteRead(benchmark::State& st) {
    Fixture f;
    std::string text = game::SaveHelper::Serialize(f.manager->state);
    for (auto _ : st) {
        // Flipping the lowest bit of the middle byte keeps the length the same, and the next pass
        // flips it back, so two texts alternate. The text is never parsed here, so it need not
        // stay valid.
        text[text.size() / 2] ^= 1;  // a different value each time, as a real save is
        f.store.Set("RoadsideSave", text);
        auto back = f.store.Get("RoadsideSave");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RawStoreWriteRead)->Unit(benchmark::kMicrosecond);

void BM_SerializeOnly(benchmark::State& st) {
    game::SaveState s = FullRecord();
    for (auto _ : st) benchmark::DoNotOptimize(game::SaveHelper::Serialize(s));
}
BENCHMARK(BM_SerializeOnly)->Unit(benchmark::kMicrosecond);

// The text is made once, outside the loop, so parsing alone is timed.
void BM_DeserializeOnly(benchmark::State& st) {
    std::string text = game::SaveHelper::Serialize(FullRecord());
    for (auto _ : st) benchmark::DoNotOptimize(game::SaveHelper::Deserialize(text));
}
BENCHMARK(BM_DeserializeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
