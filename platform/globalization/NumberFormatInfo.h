#pragma once

#include <string>
#include <string_view>

// Number texts of a culture, in the shape of the platform's NumberFormatInfo. The current culture follows
// the process locale: the LC_NUMERIC category as setlocale last set it ("C" and "POSIX" are the invariant
// culture); its symbols come from ICU's data for that language and region, with Latin digits.
namespace Platform::Globalization {

class NumberFormatInfo {
public:
    static NumberFormatInfo CurrentInfo();
    static NumberFormatInfo InvariantInfo();
    // A culture by its locale name ("de_DE", "sv-SE"); unknown names get ICU's root data.
    static NumberFormatInfo ForLocale(std::string_view localeName);

    const std::string& NumberDecimalSeparator() const { return _decimalSeparator; }
    const std::string& NegativeSign() const { return _negativeSign; }
    const std::string& NaNSymbol() const { return _nanSymbol; }
    const std::string& PositiveInfinitySymbol() const { return _positiveInfinity; }
    const std::string& NegativeInfinitySymbol() const { return _negativeInfinity; }

private:
    std::string _decimalSeparator = ".";
    std::string _negativeSign = "-";
    std::string _nanSymbol = "NaN";
    std::string _positiveInfinity = "Infinity";
    std::string _negativeInfinity = "-Infinity";
};

// The general text of a double ("G"): the shortest digits that read back as the same value, in exponent
// form ("1.5E+20", "1E-05") for an exponent of 15 or more, or of -5 or less.
// Keeps the current culture at the one the locale name gives while the process's LC_NUMERIC has to stay "C"
// for a library that reads numbers through the C library; an empty name follows LC_NUMERIC again.
void KeepNumberCulture(std::string localeName);

std::string FormatGeneral(double value, const NumberFormatInfo& info = NumberFormatInfo::CurrentInfo());

// Fixed-point text with exactly `decimals` digits after the separator ("F1", "F2"), rounded from the exact
// binary value.
std::string FormatFixed(double value, int decimals, const NumberFormatInfo& info = NumberFormatInfo::CurrentInfo());

// A single-precision number from its text: optional white space around, the culture's negative sign, digits
// with the culture's decimal separator, an optional exponent, or one of the culture's NaN and infinity
// symbols. Values beyond the range become an infinity, values below it zero. Throws FormatException.
float ParseSingle(std::string_view text, const NumberFormatInfo& info = NumberFormatInfo::CurrentInfo());

}  // namespace Platform::Globalization
