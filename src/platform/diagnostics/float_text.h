#pragma once

#include <system_error>

namespace snow {

/// Decimal text of doubles with the bytes of the standard library's `std::to_chars`, also where the library lacks
/// the floating-point forms (the browser build's): traces of the same game must match byte for byte.
/// Each writes into [first, last) and returns the end of the text, or null when it does not fit.

/// The shortest text that reads back as `value` (`std::to_chars(first, last, value)`).
char* WriteShortest(char* first, char* last, double value);
/// `precision` significant digits, fixed or scientific as printf's %g chooses
/// (`std::to_chars(first, last, value, std::chars_format::general, precision)`).
char* WriteGeneral(char* first, char* last, double value, int precision);

struct ReadResult {
    const char* ptr = nullptr;
    std::errc ec{};
};
/// A decimal number as `std::from_chars(first, last, value)` reads it: on failure or out of range `value` is left
/// as it was.
ReadResult ReadDouble(const char* first, const char* last, double& value);

/// The same, made without the standard library's floating-point forms: what the browser build uses, and what the
/// tests compare with the standard library's on the desktop.
namespace portable {
char* WriteShortest(char* first, char* last, double value);
char* WriteGeneral(char* first, char* last, double value, int precision);
ReadResult ReadDouble(const char* first, const char* last, double& value);
} // namespace portable

} // namespace snow
