#include "platform/assets/svg_check.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/diagnostics/shown_text.h"

namespace snow {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The decoder computes in floats: no finite float has a decimal exponent above 38.
constexpr int kMaxDecimalExponent = 38;

// Parses one number at `at` as SVG writes them ("-1.5e3", ".5"); false when there is none. `value` is infinite when
// the number does not fit a double.
bool ParseNumber(std::string_view text, size_t& at, double& value) {
    size_t end = at;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    const size_t digitsFrom = end;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
    }
    if (end == digitsFrom || (end == digitsFrom + 1 && text[digitsFrom] == '.')) {
        return false;
    }
    // The decoder scales the digits by a power of ten of its own, so a large exponent is infinite there even where
    // the digits are zero ("0e9999" times infinity is no number): such a number counts as infinite here too.
    bool hugeExponent = false;
    if (end + 1 < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exp = end + 1;
        const bool negative = exp < text.size() && text[exp] == '-';
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) {
            ++exp;
        }
        if (exp < text.size() && IsDigit(text[exp])) {
            int magnitude = 0;
            while (exp < text.size() && IsDigit(text[exp])) {
                magnitude = std::min(magnitude * 10 + (text[exp] - '0'), 100000);
                ++exp;
            }
            hugeExponent = !negative && magnitude > kMaxDecimalExponent;
            end = exp;
        }
    }
    const char* first = text.data() + at + (text[at] == '+' ? 1 : 0);
    const auto result = std::from_chars(first, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range || hugeExponent) {
        value = HUGE_VAL;
    }
    at = end;
    return true;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

enum class Found { kNone, kOne, kMany };

// The value of the attribute `name` of the tag in `tag` ("width", not "stroke-width"). An XML parser may start a
// name right after the quote that closes the value before it, and the decoder keeps the last of several attributes
// of one name: every place that can read as the attribute counts, so that the one checked is the one decoded.
Found Attribute(std::string_view tag, std::string_view name, std::string_view& value) {
    Found found = Found::kNone;
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || IsNameChar(tag[at - 1])) {
            continue;
        }
        size_t eq = at + name.size();
        while (eq < tag.size() && IsSpace(tag[eq])) {
            ++eq;
        }
        if (eq >= tag.size() || tag[eq] != '=') {
            continue;
        }
        if (found != Found::kNone) {
            return Found::kMany;
        }
        found = Found::kOne;
        size_t open = eq + 1;
        while (open < tag.size() && IsSpace(tag[open])) {
            ++open;
        }
        const size_t close = open < tag.size() && (tag[open] == '"' || tag[open] == '\'')
                                 ? tag.find(tag[open], open + 1)
                                 : std::string_view::npos;
        // An unquoted or unclosed value is no value: the size check below refuses it as such.
        value = close == std::string_view::npos ? std::string_view() : tag.substr(open + 1, close - open - 1);
    }
    return found;
}

// A length in pixels: a number with nothing after it but "px".
bool PixelLength(std::string_view text, float& out) {
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    double v = 0.0;
    if (!ParseNumber(text, at, v)) {
        return false;
    }
    std::string_view rest = text.substr(at);
    if (rest == "px") {
        rest = {};
    }
    while (!rest.empty() && IsSpace(rest.front())) {
        rest.remove_prefix(1);
    }
    out = static_cast<float>(v);
    return rest.empty() && std::isfinite(v);
}

std::string Shown(std::string_view s) {
    return ShownText(s, 40);
}

// Whether the '#' at `at` opens a colour or a reference: it stands first in a value ("#fff", fill:#fff) or in
// url(...). Anywhere else (scale(#1e999)) the decoder reads past it and takes the digits for a number.
bool StartsColourOrReference(std::string_view text, size_t at) {
    size_t before = at;
    while (before > 0 && IsSpace(text[before - 1])) {
        --before;
    }
    if (before == 0) {
        return false;
    }
    const char c = text[before - 1];
    return c == '"' || c == '\'' || c == ':' || (before >= 4 && text.substr(before - 4, 4) == "url(");
}

constexpr std::string_view kDash = "stroke-dasharray";
// The end of every transform attribute's name: transform, gradientTransform, patternTransform.
constexpr std::string_view kTransform = "ransform";

// The value behind a name that ends just before `at`, as an attribute (name="...") or in a style (name: ...;);
// false when the name is followed by neither.
bool ValueAfterName(std::string_view text, size_t at, std::string_view& value) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at >= text.size() || (text[at] != '=' && text[at] != ':')) {
        return false;
    }
    const bool attribute = text[at] == '=';
    ++at;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (attribute && at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        ++at;
    }
    const size_t end = text.find_first_of(attribute ? "\"'>" : ";\"'>", at);
    value = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    return true;
}

// A dash pattern as an attribute (stroke-dasharray="4 2") or in a style (stroke-dasharray: 4 2;).
std::string CheckDashes(std::string_view text, size_t at) {
    std::string_view list;
    if (!ValueAfterName(text, at, list)) {
        return {};
    }
    double sum = 0.0;
    bool any = false;
    for (size_t i = 0; i < list.size();) {
        double v = 0.0;
        if (ParseNumber(list, i, v)) {
            sum += std::fabs(v);
            any = true;
        } else {
            ++i;
        }
    }
    if (any && !(sum >= SvgLimits::kMinDashPattern)) {
        return "a stroke-dasharray of '" + Shown(list) + "' is shorter than " +
               std::to_string(static_cast<int>(SvgLimits::kMinDashPattern)) + " in all";
    }
    return {};
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The length of a number spelled as a word ("nan", "inf", "infinity", in any case) that stands alone at `at`, or 0.
// The decoder reads some values through the C library, which takes these words for numbers that are not finite;
// a longer name that merely starts with the letters ("info", "nano") is an identifier, not a number.
size_t NonFiniteWordAt(std::string_view text, size_t at) {
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    if ((first != 'i' && first != 'n') || (at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == '.'))) {
        return 0;
    }
    for (const std::string_view word : {std::string_view("infinity"), std::string_view("inf"), std::string_view("nan")}) {
        if (at + word.size() > text.size()) {
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(text[at + i])) == word[i];
        }
        if (same && (at + word.size() == text.size() || !IsWordChar(text[at + word.size()]))) {
            return word.size();
        }
    }
    return 0;
}

// A transform attribute (transform, gradientTransform, patternTransform) at `at`, just past its name: the decoder
// multiplies its steps, and scale(1e5) eight times is infinite in its floats and crashes it.
std::string CheckTransform(std::string_view text, size_t at) {
    std::string_view value;
    if (!ValueAfterName(text, at, value)) {
        return {};
    }
    size_t steps = 0;
    for (size_t i = 0; i < value.size();) {
        double v = 0.0;
        if (value[i] == '(') {
            ++steps;
            ++i;
        } else if ((IsDigit(value[i]) || value[i] == '.') && ParseNumber(value, i, v)) {
            if (!(std::fabs(v) <= SvgLimits::kMaxTransformNumber)) {
                return "a transform number " + Shown(value) + " is beyond " +
                       std::to_string(static_cast<long>(SvgLimits::kMaxTransformNumber));
            }
        } else {
            ++i;
        }
    }
    if (steps > SvgLimits::kMaxTransformSteps) {
        return "a transform of more than " + std::to_string(SvgLimits::kMaxTransformSteps) + " steps";
    }
    return {};
}

// The name of the element whose '<' is at `at`, as the decoder reads it: spaces after the '<' skipped, up to the
// first space or the '>' that ends the element; empty for an end tag.
std::string_view ElementName(std::string_view text, size_t at) {
    size_t from = at + 1;
    while (from < text.size() && IsSpace(text[from])) {
        ++from;
    }
    size_t to = from;
    while (to < text.size() && !IsSpace(text[to]) && text[to] != '>') {
        ++to;
    }
    const std::string_view name = text.substr(from, to - from);
    return name.empty() || name.front() == '/' ? std::string_view() : name;
}

// The decoder gives every stop to the gradient begun last, makes a shape's gradient from the stops it has when the
// shape comes, and reads one past the end of a gradient of a single stop: no element may come while the gradient
// begun last has just one.
class GradientStops {
public:
    /// False when an element comes while the last gradient has a single stop.
    bool Element(std::string_view name) {
        if (name == "stop") {
            if (m_stops != kNoGradient) {
                ++m_stops;
            }
            return true;
        }
        if (name.empty() || name.front() == '!' || name.front() == '?') {
            return true; // an end tag, a comment, a declaration
        }
        const bool ok = m_stops != 1;
        if (name == "linearGradient" || name == "radialGradient") {
            m_stops = 0;
        }
        return ok;
    }
    [[nodiscard]] bool End() const { return m_stops != 1; }
    static constexpr const char* kError = "a gradient with a single stop, which the decoder reads past";

private:
    static constexpr size_t kNoGradient = static_cast<size_t>(-1);
    size_t m_stops = kNoGradient;
};

std::string CheckRoot(std::string_view tag, Vec2& size) {
    std::string_view width;
    std::string_view height;
    std::string_view box;
    const Found widthFound = Attribute(tag, "width", width);
    const Found heightFound = Attribute(tag, "height", height);
    const Found boxFound = Attribute(tag, "viewBox", box);
    if (widthFound == Found::kMany || heightFound == Found::kMany || boxFound == Found::kMany) {
        return "the <svg> element gives its width, height or viewBox more than once";
    }
    if (widthFound == Found::kNone || heightFound == Found::kNone) {
        return "the <svg> element needs a width and a height";
    }
    if (!PixelLength(width, size.x) || !PixelLength(height, size.y) || size.x <= 0.0f || size.y <= 0.0f) {
        return "width and height must be positive numbers of pixels, not '" + Shown(width) + "' and '" + Shown(height) +
               "'";
    }
    if (size.x > SvgLimits::kMaxSide || size.y > SvgLimits::kMaxSide) {
        return "a size of " + Shown(width) + " x " + Shown(height) + " is larger than " +
               std::to_string(static_cast<int>(SvgLimits::kMaxSide)) + " pixels a side";
    }
    if (boxFound == Found::kOne) {
        double v[4] = {};
        size_t at = 0;
        int count = 0;
        while (count < 4) {
            while (at < box.size() && (IsSpace(box[at]) || box[at] == ',')) {
                ++at;
            }
            if (at >= box.size() || !ParseNumber(box, at, v[count])) {
                break;
            }
            ++count;
        }
        if (count != 4 || !(v[2] > 0.0) || !(v[3] > 0.0)) {
            return "the viewBox '" + Shown(box) + "' is not four numbers with a positive width and height";
        }
    }
    return {};
}

} // namespace

SvgFacts CheckSvg(std::string_view text) {
    SvgFacts facts;
    if (text.size() > SvgLimits::kMaxBytes) {
        facts.error = "larger than " + std::to_string(SvgLimits::kMaxBytes / 1024) + " KiB";
        return facts;
    }
    for (char c : text) {
        // XML allows no other control characters, and the decoder stops at a NUL, half-way through an element.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            facts.error = "holds a control byte, which XML does not allow";
            return facts;
        }
    }
    // The root must come first (after an XML declaration at most) and be a real <svg> tag: the decoder skips
    // comments and other tags, and sizes a picture without its own <svg> by what it draws.
    size_t root = 0;
    while (root < text.size() && IsSpace(text[root])) {
        ++root;
    }
    if (text.compare(root, 2, "<?") == 0) {
        const size_t end = text.find("?>", root + 2);
        root = end == std::string_view::npos ? text.size() : end + 2;
        while (root < text.size() && IsSpace(text[root])) {
            ++root;
        }
    }
    const bool tag = text.compare(root, 4, "<svg") == 0 && root + 4 < text.size() &&
                     (IsSpace(text[root + 4]) || text[root + 4] == '>' || text[root + 4] == '/');
    if (!tag) {
        facts.error = "not an SVG picture (it does not start with an <svg> element)";
        return facts;
    }
    // The decoder takes its size from the last <svg> it meets, so a second one would slip past the size check.
    if (text.find("<svg", root + 4) != std::string_view::npos) {
        facts.error = "more than one <svg> element";
        return facts;
    }
    const size_t rootEnd = text.find('>', root);
    if (rootEnd == std::string_view::npos) {
        facts.error = "the <svg> element is not closed";
        return facts;
    }
    facts.error = CheckRoot(text.substr(root, rootEnd - root), facts.size);
    if (!facts.Ok()) {
        return facts;
    }
    size_t elements = 0;
    GradientStops gradients;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        // Comments are checked like the rest: the decoder ends an element at the first '>', so one inside a
        // comment would let the decoder see what follows it as elements.
        if (c == '<') {
            if (++elements > SvgLimits::kMaxElements) {
                facts.error = "more than " + std::to_string(SvgLimits::kMaxElements) + " elements";
                return facts;
            }
            if (!gradients.Element(ElementName(text, at))) {
                facts.error = GradientStops::kError;
                return facts;
            }
            ++at;
            continue;
        }
        if (c == '#' && StartsColourOrReference(text, at)) {
            // Colours and references ("#9e9999", "url(#g1e5)") hold digits that are no numbers.
            ++at;
            while (at < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' || text[at] == '-')) {
                ++at;
            }
            continue;
        }
        if (text.compare(at, kTransform.size(), kTransform) == 0) {
            facts.error = CheckTransform(text, at + kTransform.size());
            if (!facts.Ok()) {
                return facts;
            }
            at += kTransform.size();
            continue;
        }
        if (text.compare(at, kDash.size(), kDash) == 0) {
            facts.error = CheckDashes(text, at + kDash.size());
            if (!facts.Ok()) {
                return facts;
            }
            at += kDash.size();
            continue;
        }
        if (const size_t word = NonFiniteWordAt(text, at); word > 0) {
            facts.error = "the number " + Shown(text.substr(at, word)) + " is not finite or beyond " +
                          std::to_string(static_cast<long>(SvgLimits::kMaxCoordinate));
            return facts;
        }
        const bool startsNumber = IsDigit(c) || (c == '.' && at + 1 < text.size() && IsDigit(text[at + 1]));
        if (!startsNumber) {
            ++at;
            continue;
        }
        const size_t from = at;
        double v = 0.0;
        ParseNumber(text, at, v);
        if (!std::isfinite(v) || std::fabs(v) > SvgLimits::kMaxCoordinate) {
            facts.error = "the number " + Shown(text.substr(from, at - from)) + " is not finite or beyond " +
                          std::to_string(static_cast<long>(SvgLimits::kMaxCoordinate));
            return facts;
        }
    }
    if (!gradients.End()) {
        facts.error = GradientStops::kError;
        return facts;
    }
    facts.elements = elements;
    if (SvgDrawCost(elements, facts.size.x, facts.size.y) > SvgLimits::kMaxDrawCost) {
        facts.error = SvgCostError(elements, facts.size.x, facts.size.y);
    }
    return facts;
}

double SvgDrawCost(size_t elements, double width, double height) {
    return static_cast<double>(elements) * width * height;
}

size_t SvgElementCount(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '<'));
}

std::string SvgCostError(size_t elements, double width, double height) {
    return std::to_string(elements) + " elements over " + std::to_string(static_cast<long>(width)) + " x " +
           std::to_string(static_cast<long>(height)) + " pixels would take too long to draw";
}

} // namespace snow
