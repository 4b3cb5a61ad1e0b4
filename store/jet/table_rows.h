// Reading a table's rows: its data pages from the owned-pages map, each live row decoded.
#pragma once

#include <vector>

#include "store/jet/page_file.h"
#include "store/jet/table_def.h"
#include "store/jet/types.h"

namespace jet::detail {

// All live rows in page order. Only columns whose entry in `wanted` is true are decoded (the others
// stay null); an empty `wanted` means every column.
std::vector<std::vector<Value>> readRows(const PageFile& file, const TableDef& def,
                                         const std::vector<bool>& wanted = {});

}  // namespace jet::detail
