// Usage maps: a row naming a set of pages, inline (type 0) or through bitmap pages (type 1).
#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/page_file.h"

namespace jet::detail {

// The pages of the map at row pointer `pointer`, ascending. A page past the end of the file is an
// error (a truncated file), as is a reference to a page that is not a bitmap page.
std::vector<std::uint32_t> readUsageMap(const PageFile& file, std::uint32_t pointer,
                                        std::uint32_t from, const char* what);

}  // namespace jet::detail
