// Text as Jet 4 stores it (UCS-2 little-endian or the FF FE compressed form), and name helpers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace jet::detail {

// Decodes a stored Text or Memo value. A trailing odd byte carries no character and is dropped.
std::u16string decodeText(std::span<const std::uint8_t> stored);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace jet::detail
