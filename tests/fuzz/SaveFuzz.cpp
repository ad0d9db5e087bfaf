// libFuzzer target for the save reader and what is built on it: any bytes may arrive through
// `save import` or a damaged store. The reader must refuse them or yield a state that
// `save show` can print, that the writer turns into a save reading back the same, and that
// the start-up check can bring to sound values for good.
//
//   cmake -S . -B ../build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DROADSIDE_FUZZ=ON
//   cmake --build ../build-fuzz --target roadside_save_fuzz
//   mkdir -p /tmp/corpus && cp tests/fuzz/corpus/* /tmp/corpus/
//   ../build-fuzz/roadside_save_fuzz -dict=tests/fuzz/save.dict /tmp/corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/SaveTool.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveStateCheck.h"
#include "platform/Log.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

// The lines are built (that is what is fuzzed) and dropped.
struct DroppedLog : platform::Log {
    size_t lines = 0;
    void Write(std::string_view) override { ++lines; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto state = game::SaveHelper::Deserialize(text, &why);
    if (!state) {
        if (why.empty()) Fail("a refused text comes without a reason", std::string(text));
        return 0;
    }

    // `save show`: must print, not throw.
    (void)app::DescribeSave(*state).dump(2);

    // Every save point writes the state; the next start must read the same back. Compared as
    // written text, where each number has its exact round-trip form and a NaN equals itself.
    const std::string written = game::SaveHelper::Serialize(*state);
    if (written.size() <= game::SaveHelper::kMaxTextBytes) {
        const auto reread = game::SaveHelper::Deserialize(written, &why);
        if (!reread) Fail("the written save does not read back", why + "\n" + written);
        const std::string rewritten = game::SaveHelper::Serialize(*reread);
        if (rewritten != written) {
            Fail("the save read back differs from the one written", written + "\n----\n" + rewritten);
        }
    }

    // Start-up: what the check leaves is sound, so a second pass changes nothing.
    game::SaveState loaded = *state;
    DroppedLog log;
    game::ClampToSoundValues(loaded, &log);
    const std::string once = game::SaveHelper::Serialize(loaded);
    DroppedLog again;
    game::ClampToSoundValues(loaded, &again);
    if (again.lines != 0 || game::SaveHelper::Serialize(loaded) != once) {
        Fail("the start-up check changes its own result", once);
    }
    return 0;
}
