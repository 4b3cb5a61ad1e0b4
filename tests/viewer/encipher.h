// Stored bodies for tests: plain bytes enciphered the way the store holds them (DES-ECB under the
// folded key, zero-padded, upper-case hexadecimal).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "viewer/des_crypt.h"

inline QString EncipherToHex(const std::string& plain, const std::string& key) {
    BuildSubkeys(DeriveKeyBytes(key), 1);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t at = 0; at < plain.size(); at += 8) {
        std::array<std::uint8_t, 8> block{};
        for (std::size_t i = 0; i < 8 && at + i < plain.size(); ++i)
            block[i] = static_cast<std::uint8_t>(plain[at + i]);
        for (const std::uint8_t byte : DesBlock(block)) {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
    }
    return QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
}
