#include "platform/diagnostics/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace snow {

namespace {

char* Put(char* first, char* last, const char* text, size_t n) {
    if (static_cast<size_t>(last - first) < n) {
        return nullptr;
    }
    std::memcpy(first, text, n);
    return first + n;
}

/// The digits of a decimal d.ddd x 10^exponent, without trailing zeros.
struct Decimal {
    char digits[24] = {};
    int count = 0;
    int exponent = 0;
};

/// `value` (finite, above 0) rounded to `n` significant digits, as printf rounds: to the nearest, halves to even.
Decimal Rounded(double value, int n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, value);
    Decimal d;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            d.digits[d.count++] = *p;
        }
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

double Read(const Decimal& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c.%.*se%d", d.digits[0], d.count - 1, d.digits + 1, d.exponent);
    return std::strtod(buf, nullptr);
}

/// `d` with its last digit one higher (carrying) or lower (borrowing); false when there is no such one.
bool Step(Decimal& d, int by) {
    int i = d.count - 1;
    while (i >= 0) {
        const int digit = d.digits[i] - '0' + by;
        if (digit >= 0 && digit <= 9) {
            d.digits[i] = static_cast<char>('0' + digit);
            break;
        }
        d.digits[i] = by > 0 ? '0' : '9';
        --i;
    }
    if (i < 0) {
        if (by < 0) {
            return false; // below 0.00: none
        }
        // 9.99 + 0.01: 10.0, one digit longer in front.
        std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count));
        d.digits[0] = '1';
        ++d.exponent;
    }
    if (d.digits[0] == '0') {
        // 1.00 - 0.01: below a power of ten the digits are finer, the neighbour is 9.99 of the next lower power.
        std::memset(d.digits, '9', static_cast<size_t>(d.count));
        --d.exponent;
    }
    return true;
}

/// The fewest significant digits that read back as `value`; of those, the nearest to it. The nearest with n digits
/// is printf's; where the doubles' spacing changes (at a power of two) the one on the wider side may read back
/// when the nearest does not, so the neighbours are tried too.
Decimal Shortest(double value) {
    for (int n = 1; n < 17; ++n) {
        Decimal d = Rounded(value, n);
        if (Read(d) == value) {
            return d;
        }
        for (int by : {1, -1}) {
            Decimal near = d;
            if (Step(near, by) && near.count == n && Read(near) == value) {
                return near;
            }
        }
    }
    return Rounded(value, 17);
}

void TrimZeros(Decimal& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
}

char* WriteExponent(char* out, int exponent) {
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) {
        *out++ = '0';
    }
    return out + std::snprintf(out, 8, "%d", magnitude);
}

/// Writes `d` (of `magnitude`) as printf's %e or %f would with just its digits, whichever is shorter (fixed on a
/// tie). A whole number in fixed form is written out exactly, as %.0f does, not as its digits padded with zeros.
char* WriteDecimal(char* first, char* last, bool negative, double magnitude, const Decimal& d) {
    char scientific[40];
    char* s = scientific;
    *s++ = d.digits[0];
    if (d.count > 1) {
        *s++ = '.';
        std::memcpy(s, d.digits + 1, static_cast<size_t>(d.count - 1));
        s += d.count - 1;
    }
    s = WriteExponent(s, d.exponent);
    const auto scientificSize = static_cast<size_t>(s - scientific);

    // Fixed: the digits, zeros up to the point when the exponent reaches past them, or "0.000" before them.
    size_t fixedSize = 0;
    if (d.exponent >= 0) {
        fixedSize = static_cast<size_t>(std::max(d.count, d.exponent + 1)) + (d.count > d.exponent + 1 ? 1 : 0);
    } else {
        fixedSize = 2 + static_cast<size_t>(-d.exponent - 1) + static_cast<size_t>(d.count);
    }
    const size_t sign = negative ? 1 : 0;
    if (scientificSize < fixedSize) {
        if (static_cast<size_t>(last - first) < sign + scientificSize) {
            return nullptr;
        }
        if (negative) {
            *first++ = '-';
        }
        return Put(first, last, scientific, scientificSize);
    }
    if (static_cast<size_t>(last - first) < sign + fixedSize) {
        return nullptr;
    }
    char* out = first;
    if (negative) {
        *out++ = '-';
    }
    if (d.exponent >= d.count - 1) {
        char whole[400];
        const int n = std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        return Put(out, last, whole, static_cast<size_t>(n));
    }
    if (d.exponent >= 0) {
        for (int i = 0; i < std::max(d.count, d.exponent + 1); ++i) {
            if (i == d.exponent + 1) {
                *out++ = '.';
            }
            *out++ = i < d.count ? d.digits[i] : '0';
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -d.exponent - 1; ++i) {
            *out++ = '0';
        }
        std::memcpy(out, d.digits, static_cast<size_t>(d.count));
        out += d.count;
    }
    return out;
}

/// inf, -inf, nan, -nan and zeros, as the standard library writes them; null when `value` is none of those.
const char* Special(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    if (value == 0.0) {
        return std::signbit(value) ? "-0" : "0";
    }
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

namespace portable {

char* WriteShortest(char* first, char* last, double value) {
    if (const char* special = Special(value)) {
        return Put(first, last, special, std::strlen(special));
    }
    Decimal d = Shortest(std::fabs(value));
    TrimZeros(d);
    return WriteDecimal(first, last, std::signbit(value), std::fabs(value), d);
}

char* WriteGeneral(char* first, char* last, double value, int precision) {
    if (const char* special = Special(value); special && value != 0.0) {
        return Put(first, last, special, std::strlen(special));
    }
    // %g is what the standard defines this form by; the C library rounds it exactly.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*g", precision < 0 ? 6 : precision, value);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) {
        return nullptr;
    }
    return Put(first, last, buf, static_cast<size_t>(n));
}

ReadResult ReadDouble(const char* first, const char* last, double& value) {
    // The token from_chars takes: [-] then inf/nan, or digits [. digits] [e [sign] digits]; no '+', space or hex.
    const char* p = first;
    if (p < last && *p == '-') {
        ++p;
    }
    const char* body = p;
    const char* mantissaEnd = p;
    bool word = false;
    if (p < last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
        word = true;
    } else {
        bool digits = false;
        while (p < last && IsDigit(*p)) {
            ++p;
            digits = true;
        }
        if (p < last && *p == '.') {
            ++p;
            while (p < last && IsDigit(*p)) {
                ++p;
                digits = true;
            }
        }
        if (!digits) {
            return {first, std::errc::invalid_argument};
        }
        mantissaEnd = p;
        if (p < last && (*p == 'e' || *p == 'E')) {
            const char* e = p + 1;
            if (e < last && (*e == '+' || *e == '-')) {
                ++e;
            }
            if (e < last && IsDigit(*e)) {
                while (e < last && IsDigit(*e)) {
                    ++e;
                }
                p = e;
            }
        }
    }
    const std::string token(first, word ? static_cast<size_t>(std::min<ptrdiff_t>(last - first, 64))
                                        : static_cast<size_t>(p - first));
    char* end = nullptr;
    const double read = std::strtod(token.c_str(), &end);
    if (end == token.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* ptr = first + (end - token.c_str());
    if (!word) {
        const bool nonZero = std::any_of(body, mantissaEnd, [](char c) { return c >= '1' && c <= '9'; });
        // A number too large, or too small for any double above 0, is out of range, as from_chars has it.
        if (std::isinf(read) || (read == 0.0 && nonZero)) {
            return {ptr, std::errc::result_out_of_range};
        }
    }
    value = read;
    return {ptr, std::errc{}};
}

} // namespace portable

#if defined(__cpp_lib_to_chars)
char* WriteShortest(char* first, char* last, double value) {
    const auto r = std::to_chars(first, last, value);
    return r.ec == std::errc{} ? r.ptr : nullptr;
}
char* WriteGeneral(char* first, char* last, double value, int precision) {
    const auto r = std::to_chars(first, last, value, std::chars_format::general, precision);
    return r.ec == std::errc{} ? r.ptr : nullptr;
}
ReadResult ReadDouble(const char* first, const char* last, double& value) {
    const auto r = std::from_chars(first, last, value);
    return {r.ptr, r.ec};
}
#else
char* WriteShortest(char* first, char* last, double value) {
    return portable::WriteShortest(first, last, value);
}
char* WriteGeneral(char* first, char* last, double value, int precision) {
    return portable::WriteGeneral(first, last, value, precision);
}
ReadResult ReadDouble(const char* first, const char* last, double& value) {
    return portable::ReadDouble(first, last, value);
}
#endif

} // namespace snow
