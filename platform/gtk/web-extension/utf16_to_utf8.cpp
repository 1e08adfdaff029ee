// UTF-16 to UTF-8, with a vector path for runs of ASCII.
#include "platform/gtk/web-extension/utf16_to_utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "platform/utf8.h"

namespace vemra::web_extension {

// Alternates between copying ASCII runs and converting one code point, then tries the fast loops
// again. On false, `out` may hold a partial result and `written` is left unset.
bool utf16_to_utf8(const char16_t* in, std::size_t length, char* out, std::size_t& written) {
  char* at = out;
  std::size_t i = 0;
  for (;;) {
#if defined(__SSE2__)
    // Sixteen units at a time while they are ASCII.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (i + 16 <= length) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF)
        break;
      // Packing saturates, but units below 0x80 come through unchanged.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, b));
      at += 16;
      i += 16;
    }
#endif
    while (i + 8 <= length) {
      // A unit of 0x80 or more has a bit at position 7 or above, which survives the OR, so one
      // comparison covers all eight.
      const char16_t any = in[i] | in[i + 1] | in[i + 2] | in[i + 3] | in[i + 4] | in[i + 5] | in[i + 6] | in[i + 7];
      if (any >= 0x80) break;
      for (int k = 0; k < 8; ++k) at[k] = static_cast<char>(in[i + k]);
      at += 8;
      i += 8;
    }
    if (i >= length) break;
    std::uint32_t code = in[i++];
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (code > 0xDBFF || i >= length || in[i] < 0xDC00 || in[i] > 0xDFFF) return false;
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (in[i++] - 0xDC00u);
    }
    at = platform::put_utf8(at, code);
  }
  written = static_cast<std::size_t>(at - out);
  return true;
}

}  // namespace vemra::web_extension
