#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/SaveState.h"

namespace game {

// The save file: XML text, one element per field in declaration order. The layout is fixed
// (older saves and other writers of the same format must keep loading), so the writer produces
// it byte for byte and the reader is lenient about everything that does not change meaning.
class SaveHelper {
public:
    // Larger texts are refused unread; a real save is a few KiB.
    static constexpr size_t kMaxTextBytes = size_t{1} << 20;

    // Cheap enough to run after every served car. UTF-8 under the format's utf-16 declaration.
    // Strings are escaped and hold only characters XML 1.0 allows: bytes that are not UTF-8
    // become U+FFFD, the characters it forbids (C0 controls, U+FFFE, U+FFFF) are dropped, and
    // CR is written as &#xD; so it survives reading.
    static std::string Serialize(const SaveState& state);
    // True when Serialize writes the same text for both: every field it writes holds the
    // same bits (so 0 and -0 differ, and a NaN equals itself).
    static bool WritesSame(const SaveState& a, const SaveState& b);

    // nullopt when the text is not a readable save; `whyNot` then gets a short reason naming
    // the offending field. Missing fields keep their new-game values, unknown ones are skipped,
    // and of a repeated field the first wins. Takes UTF-8, with or without a byte order mark,
    // and UTF-16 with one (or opening with "<"); strings read follow the writer's rule, so they
    // are valid UTF-8.
    static std::optional<SaveState> Deserialize(std::string_view text,
                                                std::string* whyNot = nullptr);

    // The text as the game stores it: read, then written in the game's own form. nullopt
    // (with the reason) unless the game, reading that form at start-up, would take it: the
    // form can be larger than the text (entities for markup, every field of every record).
    static std::optional<std::string> Rewrite(std::string_view text, std::string* whyNot = nullptr);
};

}  // namespace game
