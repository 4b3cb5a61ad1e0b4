// Building the reader's error messages: every message names the page it is about.
#pragma once

#include <cstdint>
#include <string>

#include "store/jet/types.h"

namespace jet::detail {

[[noreturn]] void failPage(std::uint32_t page, const std::string& what);
[[noreturn]] void failFile(const std::string& what);
[[noreturn]] void unsupported(const std::string& what);

}  // namespace jet::detail
