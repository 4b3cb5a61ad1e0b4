// Text as Jet 4 stores it (UCS-2 little-endian or the FF FE compressed form), and name helpers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/jet/types.h"

namespace jet::detail {

// Decodes a stored Text or Memo value. A trailing odd byte carries no character and is dropped.
std::u16string decodeText(std::span<const std::uint8_t> stored);

using jet::toUtf8;

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace jet::detail
