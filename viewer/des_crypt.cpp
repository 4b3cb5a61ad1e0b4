#include "viewer/des_crypt.h"

#include <cstddef>

namespace {

using Block = std::array<std::uint8_t, 8>;

// FIPS 46-3 tables, 1-based bit numbers with bit 1 the most significant.
constexpr std::uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::uint8_t kFinalPermutation[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

constexpr std::uint8_t kPermutationP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                            26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                            3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit n (1-based from the most significant) of a value `width` bits wide.
constexpr std::uint64_t bitAt(std::uint64_t value, int n, int width) {
    return (value >> (width - n)) & 1U;
}

template <std::size_t N>
constexpr std::uint64_t permute(std::uint64_t value, const std::uint8_t (&table)[N], int width) {
    std::uint64_t out = 0;
    for (std::uint8_t source : table) out = (out << 1) | bitAt(value, source, width);
    return out;
}

// A 64-bit permutation as eight byte-indexed lookups: entry [i][b] is byte i holding b, permuted.
struct ByteLookupPermutation {
    std::uint64_t entries[8][256] = {};
    constexpr explicit ByteLookupPermutation(const std::uint8_t (&table)[64]) {
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 256; ++b)
                entries[i][b] = permute(static_cast<std::uint64_t>(b) << (56 - 8 * i), table, 64);
    }
    std::uint64_t operator()(std::uint64_t v) const {
        std::uint64_t out = 0;
        for (int i = 0; i < 8; ++i) out |= entries[i][(v >> (56 - 8 * i)) & 0xFF];
        return out;
    }
};

// The S-boxes fused with P: entry [i][x] is P applied to S-box i's output for the 6-bit input x.
struct SpBoxes {
    std::uint32_t entries[8][64] = {};
    constexpr SpBoxes() {
        for (int i = 0; i < 8; ++i)
            for (int x = 0; x < 64; ++x) {
                const int row = ((x >> 4) & 2) | (x & 1);
                const int column = (x >> 1) & 0xF;
                const std::uint64_t s = static_cast<std::uint64_t>(kSBoxes[i][row * 16 + column])
                                        << (28 - 4 * i);
                entries[i][x] = static_cast<std::uint32_t>(permute(s, kPermutationP, 32));
            }
    }
};

constexpr ByteLookupPermutation kIp{kInitialPermutation};
constexpr ByteLookupPermutation kFp{kFinalPermutation};
constexpr SpBoxes kSp{};

// The round keys in the order DesBlock uses them, each as its eight 6-bit groups.
// One set per thread, so bodies can be deciphered on several threads at once.
thread_local std::uint8_t tRoundKeys[16][8] = {};

std::uint32_t cipherFunction(std::uint32_t r, const std::uint8_t (&key)[8]) {
    // The expansion E as a 34-bit window: bit 32, bits 1..32, bit 1.
    const std::uint64_t window = (static_cast<std::uint64_t>(r & 1U) << 33) |
                                 (static_cast<std::uint64_t>(r) << 1) | (r >> 31);
    std::uint32_t out = 0;
    for (int i = 0; i < 8; ++i) out |= kSp.entries[i][((window >> (28 - 4 * i)) & 0x3F) ^ key[i]];
    return out;
}

int hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::array<std::uint8_t, 8> DeriveKeyBytes(const std::string& key) {
    std::array<std::uint8_t, 8> slots{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto& slot = slots[(i + 1) % 8];
        slot = static_cast<std::uint8_t>(slot + static_cast<unsigned char>(key[i]));
    }
    return slots;
}

void BuildSubkeys(const std::array<std::uint8_t, 8>& keyBytes, int direction) {
    std::uint64_t key = 0;
    for (std::uint8_t b : keyBytes) key = (key << 8) | b;
    const std::uint64_t cd = permute(key, kPermutedChoice1, 64);
    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28);
    std::uint32_t d = static_cast<std::uint32_t>(cd & 0x0FFFFFFF);
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kRotations[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        const std::uint64_t subkey =
            permute((static_cast<std::uint64_t>(c) << 28) | d, kPermutedChoice2, 56);
        const int slot = direction == 0 ? 15 - round : round;
        for (int i = 0; i < 8; ++i)
            tRoundKeys[slot][i] = static_cast<std::uint8_t>((subkey >> (42 - 6 * i)) & 0x3F);
    }
}

std::array<std::uint8_t, 8> DesBlock(const std::array<std::uint8_t, 8>& in) {
    std::uint64_t v = 0;
    for (std::uint8_t b : in) v = (v << 8) | b;
    v = kIp(v);
    std::uint32_t left = static_cast<std::uint32_t>(v >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(v);
    for (const auto& roundKey : tRoundKeys) {
        const std::uint32_t next = left ^ cipherFunction(right, roundKey);
        left = right;
        right = next;
    }
    v = kFp((static_cast<std::uint64_t>(right) << 32) | left);
    std::array<std::uint8_t, 8> out{};
    for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<std::size_t>(i)] = v & 0xFF;
    return out;
}

std::string DecipherHexText(const std::string& text, const std::string& key) {
    try {
        BuildSubkeys(DeriveKeyBytes(key), 0);
        if (text.empty()) return {};

        // Two digits per byte, a lone last digit as one byte; any other character fails the call.
        std::string bytes;
        bytes.reserve((text.size() + 1) / 2 + 8);
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int high = hexDigit(static_cast<unsigned char>(text[i]));
            if (high < 0) return {};
            if (i + 1 == text.size()) {
                bytes.push_back(static_cast<char>(high));
                break;
            }
            const int low = hexDigit(static_cast<unsigned char>(text[i + 1]));
            if (low < 0) return {};
            bytes.push_back(static_cast<char>((high << 4) | low));
        }
        bytes.resize((bytes.size() + 7) / 8 * 8, '\0');

        std::string result;
        result.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += 8) {
            Block block;
            for (std::size_t i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>(bytes[at + i]);
            const Block plain = DesBlock(block);
            for (std::uint8_t b : plain) {
                if (b == 0) return result;
                result.push_back(static_cast<char>(b));
            }
        }
        return result;
    } catch (...) {
        return {};
    }
}
