#include "src/downloads/base64.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VEMRA_BASE64_SSSE3 1
#endif

namespace vemra::downloads {

namespace {

constexpr std::uint8_t kSkip = 0x80;  // tab, LF, CR, space
constexpr std::uint8_t kEnd = 0x81;   // '='
constexpr std::uint8_t kBad = 0xFF;
// Set in a fast-path group whenever any of its four characters is not in the alphabet.
constexpr std::uint32_t kGroupBad = 0x01FFFFFF;

struct Base64Tables {
  std::array<std::uint8_t, 256> value{};  // 0-63, or kSkip / kEnd / kBad
  // Each character's 6 bits already in place in a little-endian group of 3 output bytes,
  // so a group is four look-ups ORed together.
  std::array<std::uint32_t, 256> d0{}, d1{}, d2{}, d3{};
};

constexpr Base64Tables make_base64_tables() {
  Base64Tables t;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t c = 0; c < 256; ++c) {
    t.value[c] = kBad;
    t.d0[c] = t.d1[c] = t.d2[c] = t.d3[c] = kGroupBad;
  }
  for (char c : {'\t', '\n', '\r', ' '}) t.value[static_cast<std::uint8_t>(c)] = kSkip;
  t.value['='] = kEnd;
  for (std::uint32_t v = 0; v < 64; ++v) {
    auto c = static_cast<std::uint8_t>(alphabet[v]);
    t.value[c] = static_cast<std::uint8_t>(v);
    t.d0[c] = v << 2;
    t.d1[c] = (v >> 4) | ((v & 0x0F) << 12);
    t.d2[c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
    t.d3[c] = v << 16;
  }
  return t;
}

constexpr Base64Tables kBase64 = make_base64_tables();

inline std::uint32_t decode_group(const std::uint8_t* p) {
  return kBase64.d0[p[0]] | kBase64.d1[p[1]] | kBase64.d2[p[2]] | kBase64.d3[p[3]];
}

inline void put_group(std::uint8_t* out, std::uint32_t group) {
  out[0] = static_cast<std::uint8_t>(group);
  out[1] = static_cast<std::uint8_t>(group >> 8);
  out[2] = static_cast<std::uint8_t>(group >> 16);
}

#ifdef VEMRA_BASE64_SSSE3
// The nibble look-up decoder of Mula and Lemire. A character's high nibble selects error
// classes; its low nibble says for which of them it is invalid; both agree only for bytes
// outside the alphabet.
alignas(16) constexpr std::int8_t kInvalidForLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                         0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
alignas(16) constexpr std::int8_t kClassesOfHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// Added to a character to give its value, by high nibble ('/' takes slot 1).
alignas(16) constexpr std::int8_t kOffsets[16] = {0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0};
// The three bytes of each 32-bit lane, most significant first.
alignas(16) constexpr std::int8_t kLaneOrder[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1};

__attribute__((target("ssse3"))) inline __m128i load16(const std::int8_t (&table)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
}

// Sixteen characters at a time; stops before the first block holding anything outside the
// alphabet, which the scalar path then reads.
__attribute__((target("ssse3"))) void decode_blocks_ssse3(const std::uint8_t*& p, const std::uint8_t* end,
                                                          std::uint8_t*& out, const std::uint8_t* out_end) {
  const __m128i invalid_for_low = load16(kInvalidForLow);
  const __m128i classes_of_high = load16(kClassesOfHigh);
  const __m128i offsets = load16(kOffsets);
  const __m128i order = load16(kLaneOrder);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i slash = _mm_set1_epi8('/');
  while (end - p >= 16 && out_end - out >= 16) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibble);
    __m128i low = _mm_and_si128(chars, nibble);
    __m128i errors = _mm_and_si128(_mm_shuffle_epi8(invalid_for_low, low), _mm_shuffle_epi8(classes_of_high, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xFFFF) return;
    __m128i slot = _mm_add_epi8(_mm_cmpeq_epi8(chars, slash), high);
    __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, slot));
    // 4 x 6 bits -> 24 bits per 32-bit lane, then the three bytes of each lane in order.
    __m128i merged = _mm_madd_epi16(_mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140)), _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(merged, order));
    out += 12;
    p += 16;
  }
}

// The same on 32 characters: the look-ups work within each 16-byte half, and the two halves'
// 12 bytes are then moved together.
__attribute__((target("avx2"))) void decode_blocks_avx2(const std::uint8_t*& p, const std::uint8_t* end,
                                                        std::uint8_t*& out, const std::uint8_t* out_end) {
  const __m256i invalid_for_low = _mm256_broadcastsi128_si256(load16(kInvalidForLow));
  const __m256i classes_of_high = _mm256_broadcastsi128_si256(load16(kClassesOfHigh));
  const __m256i offsets = _mm256_broadcastsi128_si256(load16(kOffsets));
  const __m256i order = _mm256_broadcastsi128_si256(load16(kLaneOrder));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i halves_together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  while (end - p >= 32 && out_end - out >= 32) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibble);
    __m256i low = _mm256_and_si256(chars, nibble);
    __m256i errors = _mm256_and_si256(_mm256_shuffle_epi8(invalid_for_low, low),
                                      _mm256_shuffle_epi8(classes_of_high, high));
    if (!_mm256_testz_si256(errors, errors)) return;
    __m256i slot = _mm256_add_epi8(_mm256_cmpeq_epi8(chars, slash), high);
    __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, slot));
    __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140)),
                                       _mm256_set1_epi32(0x00011000));
    __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, order), halves_together);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    out += 24;
    p += 32;
  }
}

// Read during static initialisation, so the CPU model must be read first.
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
const bool kHasSsse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#endif

}  // namespace

std::size_t decoded_capacity(std::size_t text_size) { return text_size / 4 * 3 + 3; }

std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = p + text.size();
  std::uint8_t* out = bytes;
  std::uint8_t* const out_end = bytes + decoded_capacity(text.size());
  std::uint32_t pending = 0;  // bits of the characters of an unfinished group
  int in_group = 0;           // alphabet characters in `pending`

  while (true) {
    if (in_group == 0) {
#ifdef VEMRA_BASE64_SSSE3
      if (kHasAvx2) decode_blocks_avx2(p, end, out, out_end);
      if (kHasSsse3) decode_blocks_ssse3(p, end, out, out_end);
#endif
      // Clean input: whole groups without blanks, two at a time with one 8-byte store.
      if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8 && out_end - out >= 8) {
          std::uint32_t a = decode_group(p);
          std::uint32_t b = decode_group(p + 4);
          if ((a | b) >= 0x01000000) break;
          std::uint64_t six = a | (static_cast<std::uint64_t>(b) << 24);
          std::memcpy(out, &six, sizeof six);
          out += 6;
          p += 8;
        }
      }
      while (end - p >= 4) {
        std::uint32_t a = decode_group(p);
        if (a >= 0x01000000) break;
        put_group(out, a);
        out += 3;
        p += 4;
      }
    }
    if (p == end) break;
    // One character at a time until the next group boundary.
    std::uint8_t v = kBase64.value[*p++];
    if (v < 64) {
      pending = (pending << 6) | v;
      if (++in_group == 4) {
        out[0] = static_cast<std::uint8_t>(pending >> 16);
        out[1] = static_cast<std::uint8_t>(pending >> 8);
        out[2] = static_cast<std::uint8_t>(pending);
        out += 3;
        pending = 0;
        in_group = 0;
      }
    } else if (v == kEnd) {
      break;
    } else if (v != kSkip) {
      return std::nullopt;
    }
  }
  // Left-over bits that make no whole byte are dropped: 2 characters give 1 byte, 3 give 2.
  if (in_group == 2) {
    *out++ = static_cast<std::uint8_t>(pending >> 4);
  } else if (in_group == 3) {
    *out++ = static_cast<std::uint8_t>(pending >> 10);
    *out++ = static_cast<std::uint8_t>(pending >> 2);
  }
  return static_cast<std::size_t>(out - bytes);
}

platform::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes(decoded_capacity(text.size()));
  auto length = decode_base64_into(text, bytes.data());
  if (!length) return platform::CommandError{"bad base64"};
  bytes.resize(*length);
  return bytes;
}


}  // namespace vemra::downloads
