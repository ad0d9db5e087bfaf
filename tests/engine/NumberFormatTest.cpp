/*
 * Pins down how numbers become text and how text becomes numbers again. Tables of known cases
 * cover the round-trip form of double and float, the shorter general form of float, and the
 * parsers, which return an empty optional for text they refuse. Random bit patterns from constant
 * seeds then check two properties that tables cannot: the round-trip text reads back as the same
 * value, and one digit fewer would not. Real results are compared through SameBits, since plain
 * equality fails on NaN and cannot see the sign of zero.
 */
#include "engine/NumberFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "BitCast.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

// Same value including the sign of zero; any NaN equals any NaN.
bool SameBits(double a, double b) {
    // NaN has many bit patterns but a single text, so its bits cannot survive a round trip and are
    // not compared.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // Compares bits because 0.0 == -0.0 is true, which would hide a lost sign.
    return test::BitCast<uint64_t>(a) == test::BitCast<uint64_t>(b);
}
bool SameBits(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return test::BitCast<uint32_t>(a) == test::BitCast<uint32_t>(b);
}

// The cases put the switch to exponent form where the decimal exponent reaches 15 or the number of
// digits, whichever is larger. So 1e14 stays plain and 1e15 does not, while a 17-digit number with
// exponent 16 is still plain. On the small side the switch comes between 0.0001 and 0.00001.
TEST(NumberFormat, RoundTripDoubleText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {100, "100"},
        {-2.5, "-2.5"},
        {1e14, "100000000000000"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {0.1 + 0.2, "0.30000000000000004"},  // 15 digits would read back as 0.3
        {1.0 / 3, "0.3333333333333333"},     // 16 digits are enough
        {2.0 / 3, "0.6666666666666666"},
        {12345678901234560.0, "1.234567890123456E+16"},  // 16 digits, exponent 16
        {12345678901234567.0, "12345678901234568"},  // 17 digits, exponent 16: still plain
        {123456789012345680.0, "1.2345678901234568E+17"},
        {1.2345678901234567e300, "1.2345678901234567E+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {0.0, "0"},
        {-0.0, "-0"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {kNaN, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FormatRoundTrip(c.value), c.text) << c.text;
    }
}

// The same rule as for double with 7 in place of 15: 1e7 has one digit and exponent 7, so it takes
// the exponent form, while 16777216 has 8 digits and stays plain. The digits are those a float
// needs, so 0.1f is "0.1" and not the longer text of its double value.
TEST(NumberFormat, RoundTripFloatText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {2.5f, "2.5"},
        {0.3f, "0.3"},
        {0.1f, "0.1"},
        {123456.7f, "123456.7"},
        {1e7f, "1E+07"},
        {1e8f, "1E+08"},
        {1e-5f, "1E-05"},
        {16777216.f, "16777216"},  // 8 digits, exponent 7 < 8: plain
        {1.f / 3, "0.33333334"},
        {123456789.f, "1.2345679E+08"},  // 8 digits, exponent 8
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {-0.f, "-0"},
        {kInfF, "INF"},
        {-kInfF, "-INF"},
        {kNaNF, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FormatRoundTrip(c.value), c.text) << c.text;
    }
}

// This form keeps at most 7 digits and may lose the value: 16777216 becomes 1.677722E+07, which
// reads back as 16777220. It also drops the sign of zero and spells infinity out, so it cannot
// stand in for the round-trip form.
TEST(NumberFormat, GeneralFloatText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {12.34f, "12.34"},
        {10.f, "10"},
        {1000.f, "1000"},
        {999.99f, "999.99"},
        {-0.5f, "-0.5"},
        {1.f / 3, "0.3333333"},          // rounded to 7, never widened for round trip
        {1234567.875f, "1234568"},       // rounding carries into the integer part
        {16777216.f, "1.677722E+07"},
        {1e7f, "1E+07"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {-0.f, "0"},
        {kInfF, "Infinity"},
        {-kInfF, "-Infinity"},
        {kNaNF, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FormatGeneral(c.value), c.text) << c.text;
    }
}

// Spaces around the number, a leading plus and a missing digit on one side of the point are
// accepted, as are both spellings of infinity. Numbers out of range are not errors: too large
// gives infinity and too small gives zero, each with the sign of the text.
TEST(NumberFormat, ParseDoubleAccepts) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {" 2.5 ", 2.5},
        {"\t\r\n3\n", 3},
        {"+1", 1},
        {"-7.25", -7.25},
        {"1e15", 1e15},
        {"1E+15", 1e15},
        {"1E-05", 1e-5},
        {".5", 0.5},
        {"5.", 5},
        {"0.30000000000000004", 0.1 + 0.2},
        {"INF", kInf},
        {"-INF", -kInf},
        {"Infinity", kInf},
        {"-Infinity", -kInf},
        {"+Infinity", kInf},
        {"NaN", kNaN},
        {"-0", -0.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"-0.0000000000000000000000000000000000000000001e-300", -0.0},
    };
    for (const auto& c : cases) {
        const auto v = engine::ParseDouble(c.text);
        // Asserted, not expected, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
        EXPECT_TRUE(SameBits(*v, c.value)) << '"' << c.text << "\" gave " << *v;
    }
}

// The whole text has to be a number. The C library would take "0x10" and "nan(1)", and would read
// "1.5x" or "1e" up to the first character that does not fit, so a parser built on it needs checks
// of its own. Both real parsers must refuse the same list.
TEST(NumberFormat, ParseRealRejects) {
    for (const char* text : {"", "   ", "abc", "1.5x", "0x10", "1e", "e5", ".", "+", "-", "+-1",
                             "--1", "1 2", "1,5", "nan(1)", "Infinit", "INFx", "+ 1", "1e+"}) {
        EXPECT_FALSE(engine::ParseDouble(text).has_value()) << '"' << text << '"';
        EXPECT_FALSE(engine::ParseFloat(text).has_value()) << '"' << text << '"';
    }
}

TEST(NumberFormat, ParseFloatRoundsOnceFromTheText) {
    // Just below the midpoint of 1+2^-23 and 1+2^-22. Through double it would land exactly on
    // the midpoint and then round to even (up); the correct float is the lower neighbour.
    const auto v = engine::ParseFloat("1.000000178813934326171874999");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, std::nextafter(1.0f, 2.0f));

    // Here 1e39 fits a double but is past the largest float, about 3.4e38, so it becomes infinity;
    // 1e-50 is below the smallest float and becomes zero.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"0.1", 0.1f}, {" +2.5 ", 2.5f}, {"1E+07", 1e7f}, {"-INF", -kInfF},
        {"NaN", kNaNF}, {"-0", -0.f},    {"1e39", kInfF}, {"1e-50", 0.f},
    };
    for (const auto& c : cases) {
        const auto f = engine::ParseFloat(c.text);
        ASSERT_TRUE(f.has_value()) << c.text;
        EXPECT_TRUE(SameBits(*f, c.value)) << c.text << " gave " << *f;
    }
}

// Saves written before the texts became shortest carry up to 17 (9) digits: both read the same.
TEST(NumberFormat, LongerOlderTextsReadAsTheShortest) {
    const struct {
        const char* older;
        const char* shortest;
    } doubles[] = {
        {"0.33333333333333331", "0.3333333333333333"},
        {"4.94065645841247E-324", "5E-324"},
        {"12345678901234560", "1.234567890123456E+16"},
    }, floats[] = {
        {"0.333333343", "0.33333334"},
        {"3.40282347E+38", "3.4028235E+38"},
        {"123456792", "1.2345679E+08"},
    };
    for (const auto& c : doubles) {
        const auto older = engine::ParseDouble(c.older), shortest = engine::ParseDouble(c.shortest);
        ASSERT_TRUE(older && shortest) << c.older;
        EXPECT_TRUE(SameBits(*older, *shortest)) << c.older;
        // Writing the value again gives the short text, so a save that is loaded and stored once
        // takes the newer form.
        EXPECT_EQ(engine::FormatRoundTrip(*older), c.shortest);
    }
    for (const auto& c : floats) {
        const auto older = engine::ParseFloat(c.older), shortest = engine::ParseFloat(c.shortest);
        ASSERT_TRUE(older && shortest) << c.older;
        EXPECT_TRUE(SameBits(*older, *shortest)) << c.older;
        EXPECT_EQ(engine::FormatRoundTrip(*older), c.shortest);
    }
}

// Shortest: the same value rounded to one digit fewer reads back as another value.
template <class T, class Bits>
void ExpectNoShorterText(Bits bits) {
    // Takes raw bits so that the callers' random integers reach values of every size, not just
    // those in a narrow range.
    const T v = test::BitCast<T>(bits);
    // Infinity and NaN have no digits to shorten, and zero has no significant digit to count.
    if (!std::isfinite(v) || v == 0) return;
    const std::string text = engine::FormatRoundTrip(v);
    int digits = 0;
    bool leading = true;
    // Counts significant digits: the exponent is cut off, and zeros before the first other digit
    // are skipped, so "0.00123" counts 3. Without an 'E', find gives npos and the whole text is
    // taken.
    for (const char c : text.substr(0, text.find('E'))) {
        if (c < '0' || c > '9') continue;
        if (c != '0') leading = false;
        if (!leading) ++digits;
    }
    // Trailing zeros of a plain integer are not significant.
    if (text.find('.') == std::string::npos && text.find('E') == std::string::npos) {
        // "100" counts 3 digits above and drops to 1 here. Zeros at the end of a fraction stay
        // counted, so a needless one would make the check below fail.
        for (size_t i = text.size(); i-- > 0 && text[i] == '0';) --digits;
    }
    // One digit cannot be shortened, and the precision below would turn negative.
    if (digits <= 1) return;
    char buf[64];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // The browser build's libc++ has no floating-point to_chars; printf's digits are the same.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 2, static_cast<double>(v));
    const std::string shorter = buf;
    T back{};
    // A float is read directly as a float; going through double would round twice and could land
    // on a neighbour.
    if constexpr (sizeof(T) == sizeof(float)) back = std::strtof(buf, nullptr);
    else back = std::strtod(buf, nullptr);
#else
    // The precision counts digits after the point, so digits - 2 leaves one digit fewer in all:
    // 0.3333333333333333 has 16, and precision 14 writes 15.
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 2);
    const std::string shorter(buf, end.ptr);
    T back{};
    // If rounding up goes past the largest value, from_chars leaves back at 0, which still differs
    // from v.
    std::from_chars(buf, end.ptr, back);
#endif
    EXPECT_NE(back, v) << text << " could be " << shorter;
}

TEST(NumberFormat, NoShorterTextReadsBack) {
    // The constant seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        ExpectNoShorterText<double>(rng());
        ExpectNoShorterText<float>(static_cast<uint32_t>(rng()));
    }
}

TEST(NumberFormat, EveryDoubleReadsBackBitForBit) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 200000; ++i) {
        // Any 64-bit pattern is a double, so infinities, NaNs and subnormal numbers can come up as
        // well as ordinary ones.
        const double d = test::BitCast<double>(rng());
        const std::string text = engine::FormatRoundTrip(d);
        const auto back = engine::ParseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Asserted so that the first bad value ends the test instead of flooding the log with
        // later ones.
        ASSERT_TRUE(SameBits(*back, d)) << text;
    }
}

// This generator yields 32 bits a call, exactly one float pattern.
TEST(NumberFormat, EveryFloatReadsBackBitForBit) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 200000; ++i) {
        const float f = test::BitCast<float>(static_cast<uint32_t>(rng()));
        const std::string text = engine::FormatRoundTrip(f);
        const auto back = engine::ParseFloat(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_TRUE(SameBits(*back, f)) << text;
    }
}

// Values outside the type give nullopt instead of wrapping or stopping at the limit. "1.0" and
// "1e3" are refused although their values are whole, so a field written as a real number needs a
// real parser.
TEST(NumberFormat, ParseIntegers) {
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases32[] = {
        {"0", 0},
        {" 42 ", 42},
        {"+7", 7},
        {"-13", -13},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases32) {
        EXPECT_EQ(engine::ParseInt32(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(engine::ParseInt64("9223372036854775807"), INT64_MAX);
    // The magnitude of the minimum is one more than INT64_MAX, so reading the digits as a positive
    // number and negating afterwards would overflow.
    EXPECT_EQ(engine::ParseInt64(" -9223372036854775808\n"), INT64_MIN);
    // Doubles of this size are 128 apart, so a parser that went through double would change the
    // last digits.
    EXPECT_EQ(engine::ParseInt64("638512345678901234"), 638512345678901234);
    EXPECT_EQ(engine::ParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(engine::ParseInt64("1 2"), std::nullopt);
}

// Only the lower-case words and the single digits 0 and 1 count, with spaces around them allowed.
// "True" and "2" give nullopt, so a caller can tell an unreadable flag from a false one.
TEST(NumberFormat, ParseBool) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {
        {"true", true},      {"false", false},     {"1", true},          {"0", false},
        {" true\n", true},   {"\t0 ", false},      {"True", std::nullopt}, {"yes", std::nullopt},
        {"", std::nullopt},  {"2", std::nullopt},  {"truex", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::ParseBool(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
