#include "game/state/SaveHelper.h"

#include <charconv>
#include <concepts>
#include <cstring>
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
// be folded into LF by any reader. The other C0 controls cannot appear in XML 1.0 at all, not
// even as references, so they are dropped: the file stays readable everywhere, and event texts
// never contain them anyway.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#xD;"; break;
            case '\t':
            case '\n': out += c; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
                break;
        }
    }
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
    std::string path;  // field being read, e.g. "gasStationDetails[2]/waitTime"
    std::string error;
    std::string scratch;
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
    ctx.error = "field '" + ctx.path + "': '" + std::string(text.substr(0, kShown)) +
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
        const auto v = EventTypeFromName(TrimXmlSpace(text));
        if (!v) return Malformed(ctx, text, "an event type");
        out = *v;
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
    out = std::string(TextOf(node, ctx.scratch));
    return true;
}

template <class R>
bool ReadRecord(pugi::xml_node node, R& record, ReadContext& ctx);

void PushIndex(ReadContext& ctx, size_t index) {
    ctx.path += '[';
    ctx.path += std::to_string(index);
    ctx.path += ']';
}

bool Get(pugi::xml_node node, std::vector<int>& out, ReadContext& ctx) {
    const size_t mark = ctx.path.size();
    for (pugi::xml_node item = node.child("int"); item; item = item.next_sibling("int")) {
        PushIndex(ctx, out.size());
        int v = 0;
        if (!Get(item, v, ctx)) return false;
        out.push_back(v);
        ctx.path.resize(mark);
    }
    return true;
}

template <class R>
bool Get(pugi::xml_node node, std::vector<R>& out, ReadContext& ctx) {
    const size_t mark = ctx.path.size();
    for (pugi::xml_node item = node.child(kItemName<R>); item;
         item = item.next_sibling(kItemName<R>)) {
        PushIndex(ctx, out.size());
        R r{};
        if (!ReadRecord(item, r, ctx)) return false;
        out.push_back(std::move(r));
        ctx.path.resize(mark);
    }
    return true;
}

// Looking each field up by name gives the leniency for free: any element order, unknown
// elements ignored, the first of repeated elements used, missing ones left at their defaults.
template <class R>
bool ReadRecord(pugi::xml_node node, R& record, ReadContext& ctx) {
    bool ok = true;
    ForEachField(record, [&](const char* name, auto& field) {
        if (!ok) return;
        const pugi::xml_node child = node.child(name);
        if (!child) return;
        const size_t mark = ctx.path.size();
        if (mark != 0) ctx.path += '/';
        ctx.path += name;
        ok = Get(child, field, ctx);
        ctx.path.resize(mark);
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

std::optional<SaveState> SaveHelper::Deserialize(std::string_view text, std::string* whyNot) {
    if (text.size() > kMaxTextBytes) {
        return Refuse(whyNot, "text is " + std::to_string(text.size()) +
                                  " bytes, over the limit of " + std::to_string(kMaxTextBytes));
    }
    // The declaration may say utf-16 (the format's heritage) but the text in memory is UTF-8:
    // naming the encoding stops pugixml from guessing or transcoding.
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
        return Refuse(whyNot, std::string("root element is '") + root.name() +
                                  "', expected 'SaveState'");
    }
    SaveState state;
    ReadContext ctx;
    if (!ReadRecord(root, state, ctx)) return Refuse(whyNot, std::move(ctx.error));
    return state;
}

}  // namespace game
