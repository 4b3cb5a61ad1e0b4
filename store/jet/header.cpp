#include "store/jet/header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "store/jet/bytes.h"
#include "store/jet/errors.h"
#include "store/jet/page_file.h"

namespace jet::detail {

namespace {

constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kMaskedOffset = 0x18;
constexpr std::size_t kMaskedSize = 128;
constexpr std::array<std::uint8_t, 4> kHeaderKey{0xC7, 0xDA, 0x39, 0x6B};

bool engineNameIs(std::span<const std::uint8_t> file, const char* name) {
    return std::memcmp(file.data() + 4, name, std::strlen(name)) == 0;
}

}  // namespace

void rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    std::array<std::uint8_t, 256> s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (auto& byte : data) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

Header readHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kMaskedOffset + kMaskedSize || file[0] != 0x00) {
        failFile("no database header at the start (" + std::to_string(file.size()) + " bytes)");
    }
    if (engineNameIs(file, "Standard ACE DB")) unsupported("an ACE (.accdb) database");
    if (engineNameIs(file, "MSISAM Database")) unsupported("an MSISAM database");

    const std::uint8_t version = file[kVersionOffset];
    if (version == 0x00) unsupported("a Jet 3 (Access 97) database");
    if (version >= 0x02 && version <= 0x06) unsupported("an ACE (Access 2007 or later) database");
    if (version != 0x01) {
        failFile("unknown version byte " + std::to_string(version) + " in the header");
    }
    if (file.size() % kPageSize != 0) {
        failFile("size " + std::to_string(file.size()) +
                 " is not a whole number of 4096-byte pages (truncated?)");
    }
    if (file.size() < 3 * kPageSize) {
        failFile("only " + std::to_string(file.size() / kPageSize) +
                 " pages; the catalog needs at least 3");
    }

    std::array<std::uint8_t, kMaskedSize> plain{};
    std::copy_n(file.begin() + kMaskedOffset, kMaskedSize, plain.begin());
    rc4(kHeaderKey, plain);
    const auto at = [&](std::size_t fileOffset) {
        return plain.data() + (fileOffset - kMaskedOffset);
    };

    if (u32le(at(0x3E)) != 0) unsupported("its pages are encrypted (non-zero database key)");

    Header h;
    h.codePage = u16le(at(0x3C));
    h.sortOrder = u16le(at(0x6E));
    return h;
}

}  // namespace jet::detail
