/*
 * Blends rows of 32-bit pixels onto a target row in three ways: a picture by its own alpha, the
 * same picture faded by a constant, and one flat colour. Where vectors are compiled in, an entry
 * point runs its widest step first: the AVX2 helper returns how many pixels it finished, the SSE2
 * loop goes on from that index, and the portable function does the tail. Which stage handles a
 * pixel depends only on its position and the processor, so all stages must round alike: a change
 * to the arithmetic in one has to be made in the others.
 */
#include "platform/sdl/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The AVX2 path relies on per-function targets and `__builtin_cpu_supports`, which GCC and Clang
// offer, so other compilers stop at SSE2.
#define SNOW_BLEND_AVX2 1
#endif

namespace snow::pixel_blend {

namespace {

// x / 255 rounded down, exact for every product of two bytes.
constexpr uint32_t Div255(uint32_t x) {
    // A plain `x >> 8` would divide by 256; the added terms correct that. For 254 it gives 255 >>
    // 8 = 0, for 255 it gives 256 >> 8 = 1, and for 65025 it gives 65280 >> 8 = 255. That largest
    // sum still fits 16 bits, which the vector versions depend on.
    return (x + 1 + (x >> 8)) >> 8;
}

constexpr uint32_t Byte(uint32_t v, int shift) {
    return (v >> shift) & 0xffu;
}

uint32_t OverOne(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // The two ends need their own returns because `>> 8` loses one: with a = 0 the mix would turn
    // a target byte of 200 into (200 * 255) >> 8 = 199, and with a = 255 a source byte would
    // shrink the same way.
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    const uint32_t ia = 255 - a;
    // The source's alpha byte counts as 255 here, not as a. With a = 128 over an opaque target
    // this gives 127 + 126 = 253.
    uint32_t out = ((255 * a) >> 8) + ((Byte(d, 24) * ia) >> 8);
    out <<= 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        // With a = 128, a source byte of 200 over a target byte of 100 gives 100 + 49 = 149. The
        // two weights add up to 255, so a sum never passes 254 and cannot spill into the
        // neighbouring byte.
        out |= (((Byte(s, shift) * a) >> 8) + ((Byte(d, shift) * ia) >> 8)) << shift;
    }
    return out;
}

uint32_t OverFadedOne(uint32_t s, uint32_t d, uint32_t alpha) {
    // The pixel's alpha is scaled before anything is mixed: 128 faded by 128 becomes 16384 / 255 =
    // 64, which leaves 191 for the target.
    const uint32_t a = Div255((s >> 24) * alpha);
    const uint32_t ia = 255 - a;
    // No shortcut for clear or opaque pixels is needed, because `Div255` is exact at both ends: a
    // = 0 returns the target unchanged and a = 255 returns the source colour.
    uint32_t out = (a + Div255(Byte(d, 24) * ia)) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= (Div255(Byte(s, shift) * a) + Div255(Byte(d, shift) * ia)) << shift;
    }
    return out;
}

// The colour premultiplied by its alpha (which stays as it is), and what is left of the target.
struct Fill {
    uint32_t premultiplied;
    uint32_t keep;
};

Fill FillOf(uint32_t argb) {
    const uint32_t a = argb >> 24;
    uint32_t p = a << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        // A premultiplied byte never exceeds a. `FillOne` and `Fill4` rely on this when they add
        // without checking for a carry.
        p |= Div255(Byte(argb, shift) * a) << shift;
    }
    return {p, 255 - a};
}

uint32_t FillOne(const Fill& f, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        // Alpha takes the same path as the colours, hence the loop up to 24. For 0x80ff0000 the
        // premultiplied red is 128 and keep is 127, so a target red of 100 becomes 128 + 49 = 177.
        // The target's part is at most keep, so the sum stays within 255.
        out |= (Byte(f.premultiplied, shift) + Div255(Byte(d, shift) * f.keep)) << shift;
    }
    return out;
}

#if defined(__SSE2__)

// Four pixels as eight 16-bit lanes in two halves.
inline __m128i Div255x8(__m128i x) {
    // The lanes are unsigned: a product of two bytes reaches 65025, which is negative as a signed
    // 16-bit number, so the shifts must be the logical ones (srli, not srai).
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha lane spread over its four lanes.
inline __m128i SpreadAlpha(__m128i lanes) {
    // Alpha is the top byte of a pixel, so after unpacking it sits in lane 3 of each group of
    // four. The selector 0xff picks lane 3 four times; one shuffle serves the lower pixel and the
    // other the upper one.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xff), 0xff);
}

// Vector form of `OverOne`: it mixes all four pixels regardless of alpha, then uses masks in place
// of the early returns.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i ff = _mm_set1_epi16(0xff);
    const __m128i a32 = _mm_srli_epi32(s, 24);
    const __m128i opaque = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
    const __m128i clear = _mm_cmpeq_epi32(a32, zero);
    // Setting the source's alpha byte to 255 lets the alpha lane go through the same
    // multiplication as the colours. The real alpha is still taken from `s` below.
    const __m128i full = _mm_or_si128(s, alphaByte);
    __m128i halves[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i sl = h == 0 ? _mm_unpacklo_epi8(full, zero) : _mm_unpackhi_epi8(full, zero);
        const __m128i dl = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        const __m128i a = SpreadAlpha(h == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero));
        // For a value from 0 to 255, flipping the low eight bits equals 255 - a, for example 128 ^
        // 255 = 127.
        const __m128i ia = _mm_xor_si128(a, ff);
        halves[h] = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sl, a), 8), _mm_srli_epi16(_mm_mullo_epi16(dl, ia), 8));
    }
    const __m128i mixed = _mm_packus_epi16(halves[0], halves[1]);
    const __m128i keep = _mm_or_si128(opaque, clear);
    // Opaque pixels come from the source, clear ones from the target, and the rest from the mix.
    // Without the masks the `>> 8` rounding would darken untouched pixels by one at every draw.
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)),
                        _mm_andnot_si128(keep, mixed));
}

// `fade` holds the constant alpha in all eight 16-bit lanes. The result needs no masks, unlike
// `Over4`, since the exact division already leaves clear pixels as they were.
inline __m128i OverFaded4(__m128i s, __m128i d, __m128i fade) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i ff = _mm_set1_epi16(0xff);
    const __m128i full = _mm_or_si128(s, alphaByte);
    __m128i halves[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i sl = h == 0 ? _mm_unpacklo_epi8(full, zero) : _mm_unpackhi_epi8(full, zero);
        const __m128i dl = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        const __m128i own = SpreadAlpha(h == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero));
        const __m128i a = Div255x8(_mm_mullo_epi16(own, fade));
        const __m128i ia = _mm_xor_si128(a, ff);
        halves[h] = _mm_add_epi16(Div255x8(_mm_mullo_epi16(sl, a)), Div255x8(_mm_mullo_epi16(dl, ia)));
    }
    return _mm_packus_epi16(halves[0], halves[1]);
}

inline __m128i Fill4(__m128i premultiplied, __m128i keep, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep));
    const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep));
    // The byte addition would wrap on overflow, but a premultiplied byte is at most a and the
    // target's part at most 255 - a, so it never does.
    return _mm_add_epi8(premultiplied, _mm_packus_epi16(lo, hi));
}

inline __m128i Load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

#endif

#if defined(SNOW_BLEND_AVX2)

// The same as the four-pixel steps, eight pixels at a time where the processor has AVX2 (asked once at run time):
// unpacking and packing work within each half of the register alike, so the pixels keep their order.
#define SNOW_AVX2 __attribute__((target("avx2")))

// Only functions marked with this target may contain AVX2 instructions; the rest of the file is
// built for the baseline processor. They must therefore be reached only after `HasAvx2` has said
// yes.
SNOW_AVX2 inline __m256i Div255x16(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

SNOW_AVX2 inline __m256i SpreadAlpha8(__m256i lanes) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, 0xff), 0xff);
}

SNOW_AVX2 inline __m256i Over8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i ff = _mm256_set1_epi16(0xff);
    const __m256i a32 = _mm256_srli_epi32(s, 24);
    const __m256i opaque = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255));
    const __m256i clear = _mm256_cmpeq_epi32(a32, zero);
    const __m256i full = _mm256_or_si256(s, alphaByte);
    // The low unpack takes pixels 0, 1, 4 and 5 and the high one 2, 3, 6 and 7. The pack at the
    // end joins them half by half, which restores the order 0 to 7.
    const __m256i aLo = SpreadAlpha8(_mm256_unpacklo_epi8(s, zero));
    const __m256i aHi = SpreadAlpha8(_mm256_unpackhi_epi8(s, zero));
    const __m256i lo =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(full, zero), aLo), 8),
                         _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(aLo, ff)), 8));
    const __m256i hi =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(full, zero), aHi), 8),
                         _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(aHi, ff)), 8));
    const __m256i mixed = _mm256_packus_epi16(lo, hi);
    const __m256i keep = _mm256_or_si256(opaque, clear);
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_and_si256(clear, d)),
                           _mm256_andnot_si256(keep, mixed));
}

SNOW_AVX2 inline __m256i OverFaded8(__m256i s, __m256i d, __m256i fade) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ff = _mm256_set1_epi16(0xff);
    const __m256i full = _mm256_or_si256(s, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    const __m256i aLo = Div255x16(_mm256_mullo_epi16(SpreadAlpha8(_mm256_unpacklo_epi8(s, zero)), fade));
    const __m256i aHi = Div255x16(_mm256_mullo_epi16(SpreadAlpha8(_mm256_unpackhi_epi8(s, zero)), fade));
    const __m256i lo =
        _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(full, zero), aLo)),
                         Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(aLo, ff))));
    const __m256i hi =
        _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(full, zero), aHi)),
                         Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(aHi, ff))));
    return _mm256_packus_epi16(lo, hi);
}

// Returns the number of pixels done, a multiple of eight, so that the caller can go on from there;
// for 15 pixels it returns 8. Loads and stores are unaligned, so a row may start at any pixel.
SNOW_AVX2 int OverAvx2(const uint32_t* src, uint32_t* dst, int count) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_and_si256(s, alphas);
        // The mask has one bit per byte, 32 in all, so -1 means that all eight alphas are zero.
        // The target is then neither read nor written.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_setzero_si256())) == -1) {
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alphas)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Over8(s, d));
    }
    return i;
}

SNOW_AVX2 int OverFadedAvx2(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha) {
    const __m256i fade = _mm256_set1_epi16(alpha);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), OverFaded8(s, d, fade));
    }
    return i;
}

SNOW_AVX2 int FillOverAvx2(uint32_t* dst, int count, uint32_t premultiplied, uint32_t keep) {
    const __m256i p = _mm256_set1_epi32(static_cast<int>(premultiplied));
    // `keep` is at most 255, so it fits the 16-bit lane it is repeated in.
    const __m256i k = _mm256_set1_epi16(static_cast<short>(keep));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), k));
        const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi8(p, _mm256_packus_epi16(lo, hi)));
    }
    return i;
}

bool g_avx2Allowed = true;

// The processor is asked on the first call and the answer kept, while the switch is read on every
// call, so `AllowAvx2` takes effect from the next blend on.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has && g_avx2Allowed;
}

#endif

} // namespace

void OverPortable(const uint32_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = OverOne(src[i], dst[i]);
    }
}

void OverFadedPortable(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha) {
    for (int i = 0; i < count; ++i) {
        dst[i] = OverFadedOne(src[i], dst[i], alpha);
    }
}

void FillOverPortable(uint32_t* dst, int count, uint32_t argb) {
    // The colour is premultiplied once for the whole row, which leaves one multiplication per byte
    // in the loop.
    const Fill f = FillOf(argb);
    for (int i = 0; i < count; ++i) {
        dst[i] = FillOne(f, dst[i]);
    }
}

// Also false while `AllowAvx2(false)` holds, even on a processor that has AVX2.
bool UsesAvx2() {
#if defined(SNOW_BLEND_AVX2)
    return HasAvx2();
#else
    return false;
#endif
}

void AllowAvx2(bool allowed) {
#if defined(SNOW_BLEND_AVX2)
    g_avx2Allowed = allowed;
#else
    (void)allowed;
#endif
}

#if defined(__SSE2__)

bool Vectorised() {
    return true;
}

// `i` runs through all three stages: 15 pixels are done as 8 with AVX2, 4 with SSE2 and 3 one by
// one. A group is read whole before it is written, so rows that partly overlap could come out
// differently from `OverPortable`.
void Over(const uint32_t* src, uint32_t* dst, int count) {
    int i = 0;
#if defined(SNOW_BLEND_AVX2)
    if (HasAvx2()) {
        i = OverAvx2(src, dst, count);
    }
#endif
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i);
        // Most of a sprite is wholly clear or wholly opaque: those four pixels need no mixing.
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphas), _mm_setzero_si128()));
        if (clear == 0xffff) {
            continue;
        }
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphas), alphas));
        if (opaque == 0xffff) {
            Store(dst + i, s);
            continue;
        }
        // Reached when the group is neither all clear nor all opaque; `Over4` then decides pixel
        // by pixel.
        Store(dst + i, Over4(s, Load(dst + i)));
    }
    OverPortable(src + i, dst + i, count - i);
}

void OverFaded(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha) {
    int i = 0;
#if defined(SNOW_BLEND_AVX2)
    if (HasAvx2()) {
        i = OverFadedAvx2(src, dst, count, alpha);
    }
#endif
    const __m128i fade = _mm_set1_epi16(alpha);
    for (; i + 4 <= count; i += 4) {
        Store(dst + i, OverFaded4(Load(src + i), Load(dst + i), fade));
    }
    // At most three pixels are left here. A zero or negative count falls through all the loops and
    // changes nothing.
    OverFadedPortable(src + i, dst + i, count - i, alpha);
}

void FillOver(uint32_t* dst, int count, uint32_t argb) {
    const Fill f = FillOf(argb);
    const __m128i premultiplied = _mm_set1_epi32(static_cast<int>(f.premultiplied));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(f.keep));
    int i = 0;
#if defined(SNOW_BLEND_AVX2)
    if (HasAvx2()) {
        i = FillOverAvx2(dst, count, f.premultiplied, f.keep);
    }
#endif
    for (; i + 4 <= count; i += 4) {
        Store(dst + i, Fill4(premultiplied, keep, Load(dst + i)));
    }
    // The tail gets the original `argb`, not the premultiplied colour, because `FillOverPortable`
    // premultiplies it itself.
    FillOverPortable(dst + i, count - i, argb);
}

#else

bool Vectorised() {
    return false;
}

// Without SSE2 the portable functions do whole rows, with the same rounding as the vector code.
void Over(const uint32_t* src, uint32_t* dst, int count) {
    OverPortable(src, dst, count);
}

void OverFaded(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha) {
    OverFadedPortable(src, dst, count, alpha);
}

void FillOver(uint32_t* dst, int count, uint32_t argb) {
    FillOverPortable(dst, count, argb);
}

#endif

} // namespace snow::pixel_blend
