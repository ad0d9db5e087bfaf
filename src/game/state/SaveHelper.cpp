#include "game/state/SaveHelper.h"

#include <array>
#include <charconv>
#include <concepts>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <type_traits>

#include "engine/NumberFormat.h"

namespace game {
namespace {

// One list of a record's fields, in file order, shared by the writer and the reader so the two
// cannot drift apart. `f(name, field)` is called once per field.
template <class Self, class F>
    requires std::same_as<std::remove_const_t<Self>, GasStationDetails>
void ForEachField(Self& r, F&& f) {
    f("isMaxed", r.isMaxed);
    f("currLevel", r.currLevel);
    f("currStepLvl", r.currStepLvl);
    f("stepIndex", r.stepIndex);
    f("waitTime", r.waitTime);
    f("earnAmt", r.earnAmt);
    f("upgradeAmt", r.upgradeAmt);
}

template <class Self, class F>
    requires std::same_as<std::remove_const_t<Self>, EventInfo>
void ForEachField(Self& r, F&& f) {
    f("eventTask", r.eventTask);
    f("minNumber", r.minNumber);
    f("maxNumber", r.maxNumber);
    f("eventType", r.eventType);
    f("secondaryType", r.secondaryType);
}

template <class Self, class F>
    requires std::same_as<std::remove_const_t<Self>, TabPanelsDetials>
void ForEachField(Self& r, F&& f) {
    f("upgradeIndex", r.upgradeIndex);
    f("itemIndex", r.itemIndex);
    f("coinAmt", r.coinAmt);
    f("diamondAmt", r.diamondAmt);
    f("incomeValue", r.incomeValue);
}

template <class Self, class F>
    requires std::same_as<std::remove_const_t<Self>, SaveState>
void ForEachField(Self& s, F&& f) {
    f("isGameStarted", s.isGameStarted);
    f("isMusicOn", s.isMusicOn);
    f("isSoundOn", s.isSoundOn);
    f("isVibrationOn", s.isVibrationOn);
    f("totalCoins", s.totalCoins);
    f("totalDiamonds", s.totalDiamonds);
    f("stationsUnlocked", s.stationsUnlocked);
    f("CarsToSpawn", s.CarsToSpawn);
    f("gasStationDetails", s.gasStationDetails);
    f("addedUpgradeIndex", s.addedUpgradeIndex);
    f("questionIndex", s.questionIndex);
    f("lastMaxIndex", s.lastMaxIndex);
    f("currEventIndex", s.currEventIndex);
    f("currEvent", s.currEvent);
    f("offlineRewardCurrTime", s.offlineRewardCurrTime);
    f("offlineEarned", s.offlineEarned);
    f("maxRewardTime", s.maxRewardTime);
    f("gameIncome", s.gameIncome);
    f("lastGameIncome", s.lastGameIncome);
    f("last2MinValue", s.last2MinValue);
    f("starCount", s.starCount);
    f("playTime", s.playTime);
    f("doubleCoinsStartTicks", s.doubleCoinsStartTicks);
    f("doubleCoinsEndTicks", s.doubleCoinsEndTicks);
    f("doubleCoinsTotalTicks", s.doubleCoinsTotalTicks);
    f("timer", s.timer);
    f("lastDoubleCoin", s.lastDoubleCoin);
    f("time2xTimer", s.time2xTimer);
    f("time2xStartTicks", s.time2xStartTicks);
    f("time2xEndTicks", s.time2xEndTicks);
    f("time2xTotalTicks", s.time2xTotalTicks);
    f("stationVanityDeatils", s.stationVanityDeatils);
    f("envVanityDeatils", s.envVanityDeatils);
    f("buyItemIndex", s.buyItemIndex);
}

// Element name of a record inside a list.
template <class R>
constexpr const char* kItemName = nullptr;
template <>
constexpr const char* kItemName<GasStationDetails> = "GasStationDetails";
template <>
constexpr const char* kItemName<EventInfo> = "EventInfo";
template <>
constexpr const char* kItemName<TabPanelsDetials> = "TabPanelsDetials";

// ---- Characters ------------------------------------------------------------------------------

// One rule for every string that crosses the file, written or read: a byte sequence that is not
// UTF-8 (a stray or cut-off byte, an overlong form, an encoded surrogate, a value past U+10FFFF)
// becomes one U+FFFD, so one bad byte costs a mark in a task text and never the player's save;
// a character XML 1.0 cannot carry at all, even as a reference (the C0 controls but tab, LF and
// CR; U+FFFE and U+FFFF), is dropped, as no XML reader would take it back. What the reader hands
// out is therefore exactly what the writer writes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The character at `at` and its length in bytes; kNotUtf8 for an ill-formed sequence, whose
// length then covers the lead byte and the continuation bytes that follow it, so that the
// sequence is replaced once and no byte that starts a character is swallowed.
char32_t DecodeUtf8(std::string_view s, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0, least = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return kNotUtf8;  // a continuation byte without its lead, or a byte UTF-8 never uses
    }
    for (int k = 0; k < more; ++k) {
        if (at + length >= s.size() || (byte(at + length) & 0xC0) != 0x80) return kNotUtf8;
        c = (c << 6) | (byte(at + length) & 0x3F);
        ++length;
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kNotUtf8;
    return c;
}

bool XmlCarries(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Calls `ascii(byte)` for each ASCII character, `other(bytes)` for each longer character and
// the replacement, by the rule above.
template <class Ascii, class Other>
void ForEachCarriedChar(std::string_view s, Ascii&& ascii, Other&& other) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            if (XmlCarries(static_cast<unsigned char>(s[i]))) ascii(s[i]);
            ++i;
            continue;
        }
        size_t length = 0;
        const char32_t c = DecodeUtf8(s, i, length);
        if (c == kNotUtf8) {
            other(kReplacement);
        } else if (XmlCarries(c)) {
            other(s.substr(i, length));
        }
        i += length;
    }
}

std::string CleanText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    ForEachCarriedChar(s, [&](char c) { out += c; }, [&](std::string_view bytes) { out += bytes; });
    return out;
}

// A UTF-16 file (what the declaration names) becomes UTF-8 by the same rule: an unpaired
// surrogate or a lone last byte becomes U+FFFD. nullopt when the text is not UTF-16: it starts
// neither with a byte order mark nor with '<' as one 16-bit unit.
std::optional<std::string> FromUtf16(std::string_view text) {
    bool bigEndian;
    size_t start = 0;
    if (text.starts_with("\xFF\xFE")) {
        bigEndian = false, start = 2;
    } else if (text.starts_with("\xFE\xFF")) {
        bigEndian = true, start = 2;
    } else if (text.starts_with(std::string_view("<\0", 2))) {
        bigEndian = false;
    } else if (text.starts_with(std::string_view("\0<", 2))) {
        bigEndian = true;
    } else {
        return std::nullopt;
    }
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::string out;
    out.reserve(text.size());
    size_t i = start;
    for (; i + 1 < text.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < text.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            out += kReplacement;
        } else {
            AppendUtf8(out, c);
        }
    }
    if (i < text.size()) out += kReplacement;
    return out;
}

// ---- Writing ---------------------------------------------------------------------------------

void Indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

void OpenTag(std::string& out, int level, const char* name) {
    Indent(out, level);
    out += '<';
    out += name;
    out += ">\n";
}

void CloseTag(std::string& out, int level, const char* name) {
    Indent(out, level);
    out += "</";
    out += name;
    out += ">\n";
}

void EmptyTag(std::string& out, int level, const char* name) {
    Indent(out, level);
    out += '<';
    out += name;
    out += " />\n";
}

void Leaf(std::string& out, int level, const char* name, std::string_view text) {
    Indent(out, level);
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += ">\n";
}

// Markup characters become entities. CR becomes a character reference because a raw one would
// be folded into LF by any reader. Everything else follows the rule of the section above.
void AppendEscaped(std::string& out, std::string_view text) {
    ForEachCarriedChar(
        text,
        [&](char c) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '\r': out += "&#xD;"; break;
                default: out += c; break;
            }
        },
        [&](std::string_view bytes) { out += bytes; });
}

void Put(std::string& out, int level, const char* name, bool v) {
    Leaf(out, level, name, v ? "true" : "false");
}

template <class I>
    requires std::same_as<I, int> || std::same_as<I, int64_t>
void Put(std::string& out, int level, const char* name, I v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    Leaf(out, level, name, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Put(std::string& out, int level, const char* name, float v) {
    Leaf(out, level, name, engine::FormatRoundTrip(v));
}

void Put(std::string& out, int level, const char* name, double v) {
    Leaf(out, level, name, engine::FormatRoundTrip(v));
}

void Put(std::string& out, int level, const char* name, EventType_ v) {
    // An out-of-range value is a bug elsewhere; writing NONE keeps the rest of the save loadable.
    const char* text = EventTypeName(v);
    Leaf(out, level, name, text ? text : "NONE");
}

void Put(std::string& out, int level, const char* name, const std::optional<std::string>& v) {
    if (!v) return;
    if (v->empty()) {
        EmptyTag(out, level, name);
        return;
    }
    Indent(out, level);
    out += '<';
    out += name;
    out += '>';
    AppendEscaped(out, *v);
    out += "</";
    out += name;
    out += ">\n";
}

void Put(std::string& out, int level, const char* name, const std::vector<int>& v) {
    if (v.empty()) {
        EmptyTag(out, level, name);
        return;
    }
    OpenTag(out, level, name);
    for (const int x : v) Put(out, level + 1, "int", x);
    CloseTag(out, level, name);
}

template <class R>
void Put(std::string& out, int level, const char* name, const std::vector<R>& v) {
    if (v.empty()) {
        EmptyTag(out, level, name);
        return;
    }
    OpenTag(out, level, name);
    for (const R& r : v) {
        OpenTag(out, level + 1, kItemName<R>);
        ForEachField(r, [&](const char* field, const auto& value) {
            Put(out, level + 2, field, value);
        });
        CloseTag(out, level + 1, kItemName<R>);
    }
    CloseTag(out, level, name);
}

// ---- Reading ---------------------------------------------------------------------------------

struct ReadContext {
    // Where the reader is: field names and list positions, written out as a path (e.g.
    // "gasStationDetails[2]/waitTime") only for an error. A save point reads a whole
    // record back, and building the path of every field it passes was a good part of it.
    struct Step {
        const char* name = nullptr;  // none: a position in a list
        size_t index = 0;
    };
    // A record holds lists of records of plain fields: three steps deep at most.
    std::array<Step, 4> at{};
    size_t depth = 0;
    std::string error;
    std::string scratch;

    void Push(const char* name, size_t index) { at.at(depth++) = {name, index}; }
    void Pop() { --depth; }
    std::string Path() const {
        std::string path;
        for (size_t i = 0; i < depth; ++i) {
            const Step& s = at[i];
            if (s.name) {
                if (!path.empty()) path += '/';
                path += s.name;
            } else {
                path += '[';
                path += std::to_string(s.index);
                path += ']';
            }
        }
        return path;
    }
};

std::string_view TrimXmlSpace(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The element's character data, text and CDATA sections joined (comments are not parsed).
std::string_view TextOf(pugi::xml_node node, std::string& scratch) {
    pugi::xml_node only;
    int pieces = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) continue;
        if (pieces++ == 0) only = c;
    }
    if (pieces == 0) return {};
    if (pieces == 1) return only.value();
    scratch.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch += c.value();
    }
    return scratch;
}

bool Malformed(ReadContext& ctx, std::string_view text, const char* kind) {
    constexpr size_t kShown = 40;
    ctx.error = "field '" + ctx.Path() + "': '" + CleanText(text.substr(0, kShown)) +
                (text.size() > kShown ? "...' " : "' ") + "is not " + kind;
    return false;
}

// The value parsers, keyed on the field's type.
template <class T>
bool ParseText(std::string_view text, T& out, ReadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
        const auto v = engine::ParseBool(text);
        if (!v) return Malformed(ctx, text, "a bool");
        out = *v;
    } else if constexpr (std::is_same_v<T, int>) {
        const auto v = engine::ParseInt32(text);
        if (!v) return Malformed(ctx, text, "an int");
        out = *v;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        const auto v = engine::ParseInt64(text);
        if (!v) return Malformed(ctx, text, "a long");
        out = *v;
    } else if constexpr (std::is_same_v<T, float>) {
        const auto v = engine::ParseFloat(text);
        if (!v) return Malformed(ctx, text, "a float");
        out = *v;
    } else if constexpr (std::is_same_v<T, double>) {
        const auto v = engine::ParseDouble(text);
        if (!v) return Malformed(ctx, text, "a double");
        out = *v;
    } else if constexpr (std::is_same_v<T, EventType_>) {
        // A kind this version does not know (a newer one's, or a damaged name) is no reason
        // to refuse the whole game: it reads as NONE and the task card hands out a new task.
        out = EventTypeFromName(TrimXmlSpace(text)).value_or(EventType_::NONE);
    } else {
        static_assert(!sizeof(T), "no parser for this field type");
    }
    return true;
}

template <class T>
bool Get(pugi::xml_node node, T& out, ReadContext& ctx) {
    return ParseText(TextOf(node, ctx.scratch), out, ctx);
}

bool Get(pugi::xml_node node, std::optional<std::string>& out, ReadContext& ctx) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name.size() > 4 && name.substr(name.size() - 4) == ":nil" &&
            engine::ParseBool(a.value()).value_or(false)) {
            out.reset();
            return true;
        }
    }
    out = CleanText(TextOf(node, ctx.scratch));
    return true;
}

template <class R>
bool ReadRecord(pugi::xml_node node, R& record, ReadContext& ctx);

bool Get(pugi::xml_node node, std::vector<int>& out, ReadContext& ctx) {
    for (pugi::xml_node item = node.child("int"); item; item = item.next_sibling("int")) {
        ctx.Push(nullptr, out.size());
        int v = 0;
        if (!Get(item, v, ctx)) return false;
        out.push_back(v);
        ctx.Pop();
    }
    return true;
}

template <class R>
bool Get(pugi::xml_node node, std::vector<R>& out, ReadContext& ctx) {
    for (pugi::xml_node item = node.child(kItemName<R>); item;
         item = item.next_sibling(kItemName<R>)) {
        ctx.Push(nullptr, out.size());
        R r{};
        if (!ReadRecord(item, r, ctx)) return false;
        out.push_back(std::move(r));
        ctx.Pop();
    }
    return true;
}

// Looking each field up by name gives the leniency for free: any element order, unknown
// elements ignored, the first of repeated elements used, missing ones left at their defaults.
// The first child of each field's name is found in one pass over the children: in a file
// the game wrote each child is the field after the one before, so that is tried first,
// and only another order costs a search of the names.
template <class R>
bool ReadRecord(pugi::xml_node node, R& record, ReadContext& ctx) {
    constexpr size_t kMaxFields = 64;
    std::array<const char*, kMaxFields> names{};
    size_t fields = 0;
    ForEachField(record, [&](const char* name, const auto&) { names.at(fields++) = name; });
    std::array<pugi::xml_node_struct*, kMaxFields> first{};
    size_t expect = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        const char* name = c.name();  // "" for text, never a field's name
        size_t j = fields;
        if (expect < fields && std::strcmp(names[expect], name) == 0) {
            j = expect;
        } else if (name[0] != '\0') {
            for (size_t k = 0; k < fields; ++k) {
                if (std::strcmp(names[k], name) == 0) {
                    j = k;
                    break;
                }
            }
        }
        if (j == fields) continue;
        if (!first[j]) first[j] = c.internal_object();
        expect = j + 1;
    }
    bool ok = true;
    size_t i = 0;
    ForEachField(record, [&](const char* name, auto& field) {
        pugi::xml_node_struct* child = first[i++];
        if (!ok || !child) return;
        ctx.Push(name, 0);
        ok = Get(pugi::xml_node(child), field, ctx);
        ctx.Pop();
    });
    return ok;
}

std::optional<SaveState> Refuse(std::string* whyNot, std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::string SaveHelper::Serialize(const SaveState& state) {
    std::string out;
    out.reserve(8192);
    out +=
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<SaveState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    ForEachField(state, [&](const char* name, const auto& value) { Put(out, 1, name, value); });
    out += "</SaveState>";
    return out;
}

namespace {

template <class T>
bool SameBits(const T& a, const T& b);

// The fields of two records of one type, pair by pair, in the writer's order.
template <class R>
bool SameFields(const R& a, const R& b) {
    std::array<const void*, 64> theirs{};
    size_t n = 0;
    ForEachField(b, [&](const char*, const auto& v) { theirs.at(n++) = &v; });
    size_t i = 0;
    bool same = true;
    ForEachField(a, [&](const char*, const auto& v) {
        using V = std::remove_cvref_t<decltype(v)>;
        same = same && SameBits(v, *static_cast<const V*>(theirs[i]));
        ++i;
    });
    return same;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else if constexpr (requires { kItemName<T>; } && kItemName<T> != nullptr) {
        return SameFields(a, b);
    } else if constexpr (requires { typename T::value_type; a.size(); a.begin(); } &&
                         !std::is_same_v<T, std::string>) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return SameBits(x, y);
               });
    } else {
        return a == b;  // strings, optional strings
    }
}

}  // namespace

bool SaveHelper::WritesSame(const SaveState& a, const SaveState& b) { return SameFields(a, b); }

std::optional<SaveState> SaveHelper::Deserialize(std::string_view text, std::string* whyNot) {
    if (text.size() > kMaxTextBytes) {
        return Refuse(whyNot, "text is " + std::to_string(text.size()) +
                                  " bytes, over the limit of " + std::to_string(kMaxTextBytes));
    }
    // The declaration says utf-16 (the format's heritage) but the text in memory is normally
    // UTF-8; a file really in UTF-16 is brought to UTF-8 first. Naming the encoding stops
    // pugixml from guessing or transcoding.
    const std::optional<std::string> fromUtf16 = FromUtf16(text);
    if (fromUtf16) text = *fromUtf16;
    // parse_ws_pcdata_single keeps a whitespace-only event text without cluttering the tree
    // with the indentation between elements.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                        pugi::encoding_utf8);
    if (!parsed) {
        return Refuse(whyNot, std::string("not XML: ") + parsed.description() + " at offset " +
                                  std::to_string(parsed.offset));
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) return Refuse(whyNot, "no root element");
    if (std::strcmp(root.name(), "SaveState") != 0) {
        return Refuse(whyNot, "root element is '" + CleanText(root.name()) +
                                  "', expected 'SaveState'");
    }
    SaveState state;
    ReadContext ctx;
    if (!ReadRecord(root, state, ctx)) return Refuse(whyNot, std::move(ctx.error));
    return state;
}

std::optional<std::string> SaveHelper::Rewrite(std::string_view text, std::string* whyNot) {
    const std::optional<SaveState> state = Deserialize(text, whyNot);
    if (!state) return std::nullopt;
    std::string written = Serialize(*state);
    // The very check the game makes at start-up on the stored text, so that nothing is stored
    // that the next start would set aside as unreadable.
    std::string why;
    if (!Deserialize(written, &why)) {
        if (whyNot) *whyNot = "in the form the game stores it: " + why;
        return std::nullopt;
    }
    return written;
}

}  // namespace game
