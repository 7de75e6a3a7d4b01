// Tests on sixteen bytes at once, where the compiler offers them: a run
// of short length costs one well-predicted branch instead of a branch a
// byte that mispredicts at the run's end. Each caller keeps a byte-wise
// path for when they are not offered or the bytes cannot all be read.
#ifndef WINDENT_WIDE_SCAN_H
#define WINDENT_WIDE_SCAN_H

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#define WINDENT_WIDE_SCAN 1

namespace windent {

inline __m128i Load16(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

inline unsigned Bits(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

inline unsigned BytesEqual(__m128i v, char c) { return Bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))); }

// The bits of the first `n` of sixteen bytes, all sixteen from 16 on.
inline unsigned FirstBytes(size_t n) { return n >= 16 ? 0xFFFFu : (1u << n) - 1; }

// One bit for each of the bytes that may be part of an identifier.
inline unsigned IdentifierBits(__m128i v)
{
    // Letters: (c | 0x20) - 'a' below 26, as a signed compare after a
    // shift by 0x80; digits likewise.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
    const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    const __m128i dollar = _mm_cmpeq_epi8(v, _mm_set1_epi8('$'));
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());
    return Bits(_mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(_mm_or_si128(underscore, dollar), high)));
}

// Whether the first `n` (at most 16) of the sixteen bytes at p are a
// column each: no tab and no byte of a multi-byte character.
inline bool OneColumnEach(const char *p, size_t n)
{
    const __m128i v = Load16(p);
    return ((Bits(v) | BytesEqual(v, '\t')) & FirstBytes(n)) == 0;
}

// The blanks that start the first `n` of the sixteen bytes at p, when they
// are tabs followed by spaces and fewer than sixteen: their count and how
// many are tabs. False for any other run, which the caller counts itself.
inline bool LeadingBlanks(const char *p, size_t n, size_t *blanks, size_t *tabs)
{
    const __m128i v = Load16(p);
    const unsigned tab = BytesEqual(v, '\t');
    const unsigned stops = ~(tab | BytesEqual(v, ' ')) & 0xFFFFu;
    const unsigned limited = n < 16 ? stops | (1u << n) : stops;
    if (limited == 0)
        return false;
    const unsigned run = static_cast<unsigned>(__builtin_ctz(limited));
    const unsigned tabsInRun = tab & ((1u << run) - 1);
    if ((tabsInRun & (tabsInRun + 1)) != 0)
        return false;  // a tab after a space
    *blanks = run;
    *tabs = static_cast<size_t>(__builtin_ctz(~tabsInRun));  // the run of ones they are
    return true;
}

} // namespace windent

#endif
#endif
