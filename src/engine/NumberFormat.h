#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number <-> text in the invariant form the save file and the UI use. Locale-independent:
// the decimal separator is always '.', whatever the process locale says.
namespace engine {

// The shortest text that reads back to the same bits. Plain decimal unless the decimal
// exponent is below -4 or at least the larger of the digit count and 15, then "1.5E+20",
// "1E+15", "1E-05" (sign and at least two exponent digits). Specials: "INF", "-INF", "NaN";
// negative zero is "-0". Earlier saves wrote 15 digits, else 17: those read back the same.
std::string FormatRoundTrip(double value);
// The same with 7 in place of 15 (earlier: 7, else 9 digits).
std::string FormatRoundTrip(float value);

// Display form: rounded to 7 significant digits, trailing zeros dropped, no grouping, the same
// exponent rule with 7 as the digit count (1E+07). Specials: "Infinity", "-Infinity", "NaN";
// negative zero shows as "0".
std::string FormatGeneral(float value);

// Accept what XML readers accept: surrounding XML whitespace, a leading '+' or '-', ".5", "5.",
// exponents ("1e15", "1E+15"), INF / Infinity / NaN in any case with an optional sign.
// Values beyond the type's range round to infinity or zero. Anything else (empty, trailing
// junk, hex) is nullopt.
std::optional<double> ParseDouble(std::string_view text);
// Rounded straight from the decimal text to float (no detour through double).
std::optional<float> ParseFloat(std::string_view text);
// Decimal digits with an optional sign and surrounding whitespace; overflow is nullopt.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
// "true" / "false" / "1" / "0" (case-sensitive) with surrounding whitespace.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace engine
