// libFuzzer target for the save reader and what is built on it: any bytes may arrive through
// `save import` or a damaged store. The reader must refuse them or yield a state that
// `save show` can print and that the writer turns into a save reading back the same.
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

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

// The writer drops the C0 controls XML 1.0 cannot carry; apart from that nothing may change.
std::string WithoutXmlForbidden(const std::string& s) {
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
    return out;
}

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

    // `save import` stores the rewritten form; the game must be able to load it.
    const std::string written = game::SaveHelper::Serialize(*state);
    const auto reread = game::SaveHelper::Deserialize(written, &why);
    if (!reread) Fail("the rewritten save does not read back", why + "\n" + written);

    // Compared as written text, where every number has its exact round-trip form and a NaN
    // equals itself.
    game::SaveState expected = *state;
    for (auto& e : expected.currEvent) {
        if (e.eventTask) e.eventTask = WithoutXmlForbidden(*e.eventTask);
    }
    const std::string rewritten = game::SaveHelper::Serialize(*reread);
    if (rewritten != game::SaveHelper::Serialize(expected)) {
        Fail("the save read back differs from the one written", written + "\n----\n" + rewritten);
    }
    return 0;
}
