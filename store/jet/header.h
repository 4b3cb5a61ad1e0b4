// Page 0: the database header, part of it masked with RC4.
#pragma once

#include <cstdint>
#include <span>

namespace jet::detail {

struct Header {
    std::uint16_t sortOrder = 0;  // LCID of the default text sort order
    std::uint16_t codePage = 0;
};

// Checks the file's kind and version and unmasks the header. Throws Error for a file that is not
// Jet at all and UnsupportedError for Jet 3, ACE and encrypted files. Needs the whole file.
Header readHeader(std::span<const std::uint8_t> file);

// RC4 in place; the header mask is RC4 with a fixed key, so this both masks and unmasks.
void rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace jet::detail
