/*
 * Makes an SVG picture from several smaller decodes, each of a rewritten text that shows only some
 * of the rows. The constructor reads the root element's size and view box, fixes the output size
 * and chooses between bands and one whole decode. Step then has BandText write the text of the
 * next band, decodes it and copies its rows into one shared surface, until the rows or the time
 * run out. Take hands that surface over, or the error Fail kept.
 */
#include "platform/sdl/stepped_svg_decode.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/assets/svg_check.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/time/work_queue.h"

namespace snow {

namespace {

/// The value of attribute `name` in the element text `tag`, and the span of the whole attribute; false if none.
bool FindAttribute(std::string_view tag, std::string_view name, std::string_view& value, size_t& begin, size_t& end) {
    // A hit inside a longer name is passed over: in `stroke-width="2" width="10"` the first
    // "width" follows a '-', so the search goes on to the second.
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool startsWord =
            at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
        size_t p = at + name.size();
        while (p < tag.size() && tag[p] == ' ') {
            ++p;
        }
        if (!startsWord || p >= tag.size() || tag[p] != '=') {
            continue;
        }
        ++p;
        while (p < tag.size() && tag[p] == ' ') {
            ++p;
        }
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) {
            return false;
        }
        // The value ends at the same kind of quote that opened it, so a value in double quotes may
        // hold single ones.
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        value = tag.substr(p + 1, close - p - 1);
        begin = at;
        end = close + 1;
        return true;
    }
    return false;
}

// Nine significant digits are enough for a float to come back unchanged when the decoder parses
// the text.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

} // namespace

SteppedSvgDecode::SteppedSvgDecode(std::string text, int width, int height, Bands bands, const FrameBudget* stopAt)
    : m_text(std::move(text)), m_askWidth(width), m_askHeight(height), m_stopAt(stopAt) {
    // Set before anything is read, so that each early return below leaves a picture that Step
    // decodes whole from the unchanged text.
    m_whole = true;
    const size_t open = m_text.find("<svg");
    const size_t close = open == std::string::npos ? std::string::npos : m_text.find('>', open);
    if (close == std::string::npos) {
        return; // the whole decode reports what is wrong
    }
    // For a root closed with "/>" the end is the '/', so BandText's tail keeps both characters and
    // the new attributes land before them.
    m_rootEnd = close > open && m_text[close - 1] == '/' ? close - 1 : close;
    std::string root = m_text.substr(open + 4, m_rootEnd - open - 4);
    float size[2] = {0.0f, 0.0f};
    const char* names[3] = {"width", "height", "viewBox"};
    // The order matters: the view box falls back on the width and height read before it. Each
    // attribute found is cut out of `root`, so what remains can follow the band's own three
    // without naming any twice.
    for (int i = 0; i < 3; ++i) {
        std::string_view value;
        size_t begin = 0;
        size_t end = 0;
        if (!FindAttribute(root, names[i], value, begin, end)) {
            if (i < 2) {
                return;
            }
            // Without a view box the decoder maps the picture's own width and height onto it as they are.
            m_view[0] = 0.0f;
            m_view[1] = 0.0f;
            m_view[2] = size[0];
            m_view[3] = size[1];
            break;
        }
        // A copy, because strtof needs a terminated string and `value` points into `root`, which
        // is changed below.
        const std::string number(value);
        char* after = nullptr;
        if (i < 2) {
            size[i] = std::strtof(number.c_str(), &after);
            // "100px" stops at the 'p' and an empty value gives 0, so both end here; the negated
            // comparison turns away NaN too.
            if (*after != '\0' || !(size[i] > 0.0f)) {
                return; // units or a percentage: left to the decoder
            }
        } else {
            const char* p = number.c_str();
            for (float& v : m_view) {
                while (*p == ' ' || *p == ',') {
                    ++p;
                }
                v = std::strtof(p, &after);
                if (after == p) {
                    return;
                }
                p = after;
            }
        }
        root.erase(begin, end - begin);
    }
    // The decoder's own sizing: its scale in float, the size rounded up.
    float scale = 1.0f;
    if (width > 0 && height > 0) {
        // The smaller ratio makes both sides fit: 100 x 50 asked for at 200 x 200 gives min(2, 4)
        // = 2, so 200 x 100.
        scale = std::min(static_cast<float>(width) / size[0], static_cast<float>(height) / size[1]);
    }
    m_outWidth = size[0] * scale;
    m_width = static_cast<int>(std::ceil(m_outWidth));
    m_height = static_cast<int>(std::ceil(size[1] * scale));
    // Bands are exact only where the picture is scaled alike both ways; otherwise it is fitted and centred whole.
    const float sx = m_outWidth / m_view[2];
    const float sy = size[1] * scale / m_view[3];
    // A 100 x 100 picture with a 50 x 25 view box has scales 2 and 4 and stays whole. The view box
    // is tested in negated form so that NaN counts as unusable.
    if (m_width <= 0 || m_height <= 0 || !(m_view[2] > 0.0f && m_view[3] > 0.0f) ||
        std::fabs(sx - sy) > 1e-5f * std::max(sx, sy)) {
        return;
    }
    m_rootRest = std::move(root);
    m_bandRows = BandRows(bands, SvgElementCount(m_text), m_width);
    // When one band would hold all the rows, the plain decode does the same work without rewriting
    // the text.
    m_whole = m_bandRows >= m_height;
}

// By pixels, a width of 1024 gives 65536 / 1024 = 64 rows; a width of 16384 would give 4 and is
// raised to 8, unless the cost allows fewer. The clamp keeps the cast to int in range and the
// result at 1 or more, without which Step would not move on.
int SteppedSvgDecode::BandRows(Bands bands, size_t elements, int width) {
    const double rowCost = SvgDrawCost(std::max<size_t>(elements, 1), std::max(width, 1), 1.0);
    const int byCost = static_cast<int>(std::clamp(SvgDecoder::kBandCost / rowCost, 1.0, 1e9));
    return bands == kByCost ? byCost : std::min(byCost, std::max(8, kBandPixels / std::max(width, 1)));
}

SDL_Surface* SteppedSvgDecode::DecodeOnce(const std::string& text, std::string& error, int width, int height) const {
    if (!m_stopAt) {
        return SvgDecoder::DecodeOnce(text, error, width, height);
    }
    const FrameBudget& budget = *m_stopAt;
    return SvgDecoder::DecodeOnce(text, error, width, height, [&budget] { return !budget.Left(); });
}

SteppedSvgDecode::~SteppedSvgDecode() {
    if (m_surface) {
        SDL_FreeSurface(m_surface);
    }
}

std::string SteppedSvgDecode::BandText(int first, int rows) const {
    const size_t open = m_text.find("<svg");
    // User units per output pixel, the same both ways (checked when made).
    const double unit = static_cast<double>(m_view[2]) / static_cast<double>(m_outWidth);
    std::string band;
    band.reserve(m_text.size() + 96);
    band.append(m_text, 0, open + 4);
    band += " width=\"" + Number(m_outWidth) + "\" height=\"" + std::to_string(rows) + "\" viewBox=\"" +
            Number(m_view[0]) + " " + Number(m_view[1] + first * unit) + " " + Number(m_view[2]) + " " +
            Number(rows * unit) + "\"";
    band += m_rootRest;
    band.append(m_text, m_rootEnd, std::string::npos);
    return band;
}

// Returns true because Step's true means finished, whether well or not. The rows made so far are
// dropped, so Take finds no surface and reports the error.
bool SteppedSvgDecode::Fail(std::string error) {
    m_error = std::move(error);
    if (m_surface) {
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
    }
    m_done = true;
    return true;
}

bool SteppedSvgDecode::Step(const FrameBudget& budget) {
    if (m_done) {
        return true;
    }
    if (m_whole) {
        // The size asked for goes in as it came, since the decoder does its own sizing here.
        m_surface = DecodeOnce(m_text, m_error, m_askWidth, m_askHeight);
        m_done = true;
        return true;
    }
    // The budget is looked at only after a band, so even a spent one moves the picture on and
    // repeated calls reach the end.
    do {
        const int rows = std::min(m_bandRows, m_height - m_nextRow);
        std::string error;
        // Zeros ask for the text's own size, which BandText has already set in output pixels.
        SDL_Surface* band = DecodeOnce(BandText(m_nextRow, rows), error, 0, 0);
        if (!band) {
            return Fail(error);
        }
        // The copy below relies on this: it takes m_width pixels of 4 bytes from each of `rows`
        // rows.
        if (band->w != m_width || band->h != rows || band->format->BytesPerPixel != 4) {
            SDL_FreeSurface(band);
            return Fail("a band of the picture came out " + std::to_string(band->w) + " x " + std::to_string(band->h));
        }
        if (!m_surface) {
            // Made with the first band's pixel format, so rows can be copied as bytes without
            // converting.
            m_surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, band->format->format);
            if (!m_surface) {
                SDL_FreeSurface(band);
                return Fail(SDL_GetError());
            }
        }
        // Row by row, since the two surfaces may have different pitches.
        for (int y = 0; y < rows; ++y) {
            std::memcpy(static_cast<Uint8*>(m_surface->pixels) +
                            static_cast<ptrdiff_t>(m_nextRow + y) * m_surface->pitch,
                        static_cast<const Uint8*>(band->pixels) + static_cast<ptrdiff_t>(y) * band->pitch,
                        static_cast<size_t>(m_width) * 4);
        }
        SDL_FreeSurface(band);
        m_nextRow += rows;
    } while (m_nextRow < m_height && budget.Left());
    // False when time ran out first; the next call goes on from m_nextRow.
    m_done = m_nextRow >= m_height;
    return m_done;
}

SDL_Surface* SteppedSvgDecode::Take(std::string& error) {
    // Leaves null behind, so the destructor does not free what the caller now owns.
    SDL_Surface* out = std::exchange(m_surface, nullptr);
    if (!out) {
        error = m_error;
    }
    return out;
}

} // namespace snow
