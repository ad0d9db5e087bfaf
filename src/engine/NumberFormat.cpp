#include "engine/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

// libc++ before 14 (the browser build's) has no floating-point to_chars/from_chars; there
// the C library's conversions, which know no locale but "C" there, give the same digits.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define ROADSIDE_FLOAT_CHARCONV_FROM_LIBC 1
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace engine {
namespace {

#ifdef ROADSIDE_FLOAT_CHARCONV_FROM_LIBC
template <class T>
T ReadBack(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, end);
    else return std::strtod(text, end);
}

// Scientific text with `precision` digits after the point; the shortest that reads back
// exactly when precision < 0.
template <class T>
std::to_chars_result ToCharsScientific(char* first, char* last, T value, int precision) {
    int n = 0;
    if (precision >= 0) {
        n = std::snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, static_cast<double>(value));
    } else {
        for (int p = 0; p < 17; ++p) {
            n = std::snprintf(first, static_cast<size_t>(last - first), "%.*e", p, static_cast<double>(value));
            if (ReadBack<T>(first, nullptr) == value) break;
        }
    }
    return {first + n, std::errc{}};
}

// from_chars' general format: digits, a point, an exponent; nothing else (no hex, no space).
template <class T>
std::from_chars_result FromCharsGeneral(const char* first, const char* last, T& value) {
    const std::string text(first, last);
    if (text.find_first_not_of("0123456789.eE+-") != std::string::npos) return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const T v = ReadBack<T>(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    // A subnormal result is a value; only what rounds to zero or infinity is out of range.
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc{}};
}
#else
template <class T>
std::to_chars_result ToCharsScientific(char* first, char* last, T value, int precision) {
    if (precision < 0) return std::to_chars(first, last, value, std::chars_format::scientific);
    return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}

template <class T>
std::from_chars_result FromCharsGeneral(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}
#endif

// A finite value as rounded significant digits and a decimal exponent: d.ddd x 10^exponent.
struct Digits {
    char digit[24];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// Splits to_chars' scientific text ("-d.dddde+XX") into digits and exponent.
void SplitScientific(const char* p, const char* end, Digits& out) {
    out.negative = *p == '-';
    if (out.negative) ++p;
    out.count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') out.digit[out.count++] = *p;
    }
    ++p;
    const bool negativeExponent = *p == '-';
    ++p;
    int exponent = 0;
    for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    out.exponent = negativeExponent ? -exponent : exponent;
    while (out.count > 1 && out.digit[out.count - 1] == '0') --out.count;
}

// The fewest significant digits that read back as exactly `value` (to_chars with no
// precision picks them, exactly and without the locale).
template <class T>
Digits ShortestDigits(T value) {
    char buf[64];
    const auto written = ToCharsScientific(buf, buf + sizeof buf, value, -1);
    Digits d;
    SplitScientific(buf, written.ptr, d);
    return d;
}

// `value` rounded to `precision` significant digits.
Digits RoundedDigits(float value, int precision) {
    char buf[64];
    const auto written =
        ToCharsScientific(buf, buf + sizeof buf, value, precision - 1);
    Digits d;
    SplitScientific(buf, written.ptr, d);
    return d;
}

// Plain decimal while the exponent is in [-4, plainBelow), otherwise d.dddE+XX.
std::string Compose(const Digits& d, int plainBelow) {
    std::string s;
    s.reserve(32);
    if (d.negative) s += '-';
    const int e = d.exponent;
    if (e >= plainBelow || e < -4) {
        s += d.digit[0];
        if (d.count > 1) {
            s += '.';
            s.append(d.digit + 1, d.count - 1);
        }
        s += 'E';
        s += e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10) s += '0';
        s += std::to_string(magnitude);
    } else if (e >= 0) {
        if (d.count <= e + 1) {
            s.append(d.digit, d.count);
            s.append(static_cast<size_t>(e + 1 - d.count), '0');
        } else {
            s.append(d.digit, e + 1);
            s += '.';
            s.append(d.digit + e + 1, d.count - (e + 1));
        }
    } else {
        s += "0.";
        s.append(static_cast<size_t>(-e - 1), '0');
        s.append(d.digit, d.count);
    }
    return s;
}

// Plain up to an exponent of `minPlainDigits` - 1, and further while every digit is needed
// (12345678901234568 stays plain, 1E+15 does not).
template <class T>
std::string RoundTrip(T value, int minPlainDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    const Digits d = ShortestDigits(value);
    return Compose(d, std::max(d.count, minPlainDigits));
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view s, std::string_view lowerWord) {
    if (s.size() != lowerWord.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = (s[i] >= 'A' && s[i] <= 'Z') ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != lowerWord[i]) return false;
    }
    return true;
}

// For a well-formed unsigned decimal that from_chars called out of range: true when it is too
// large (overflow), false when too small (underflow). Only the order of magnitude matters.
bool Overflows(std::string_view s) {
    size_t i = 0;
    bool significant = false;
    int64_t integerDigits = 0, leadingFractionZeros = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (s[i] != '0') significant = true;
        if (significant) ++integerDigits;
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            if (significant) continue;
            if (s[i] == '0') {
                ++leadingFractionZeros;
            } else {
                significant = true;
            }
        }
    }
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    const int64_t magnitude =
        exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
    return magnitude > 0;
}

template <class T>
std::optional<T> ParseReal(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    T magnitude{};
    if (IsDigit(text.front()) || text.front() == '.') {
        // The sign is stripped above, so from_chars only ever sees digits; round-to-nearest is
        // symmetric, so negating afterwards gives the same bits as parsing the signed text.
        const char* end = text.data() + text.size();
        const auto read = FromCharsGeneral(text.data(), end, magnitude);
        if (read.ec == std::errc::invalid_argument || read.ptr != end) return std::nullopt;
        if (read.ec == std::errc::result_out_of_range) {
            magnitude = Overflows(text) ? std::numeric_limits<T>::infinity() : T(0);
        }
    } else if (EqualsNoCase(text, "inf") || EqualsNoCase(text, "infinity")) {
        magnitude = std::numeric_limits<T>::infinity();
    } else if (EqualsNoCase(text, "nan")) {
        magnitude = std::numeric_limits<T>::quiet_NaN();
    } else {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

template <class I>
std::optional<I> ParseInteger(std::string_view text) {
    text = Trim(text);
    // from_chars takes a '-' itself (so the minimum value parses) but never a '+' or a space.
    size_t firstDigit = 0;
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    } else if (!text.empty() && text.front() == '-') {
        firstDigit = 1;
    }
    if (text.size() <= firstDigit || !IsDigit(text[firstDigit])) return std::nullopt;
    I value{};
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    if (read.ec != std::errc{} || read.ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::string FormatRoundTrip(double value) { return RoundTrip(value, 15); }
std::string FormatRoundTrip(float value) { return RoundTrip(value, 7); }

std::string FormatGeneral(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return "0";
    return Compose(RoundedDigits(value, 7), 7);
}

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }
std::optional<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

}  // namespace engine
