// Table definitions (TDEF pages, type 0x02), possibly continued over several pages.
#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/page_file.h"
#include "store/jet/types.h"

namespace jet::detail {

struct ColumnDef {
    Column column;
    std::uint16_t number = 0;    // bit in the row's null mask
    std::uint16_t varIndex = 0;  // slot in the row's variable-offset table
    std::uint16_t fixedOffset = 0;
    bool fixed = false;
};

// Where a physical index keeps its pages.
struct RealIndexPages {
    std::uint32_t usageMap = 0;  // row pointer of the map listing the index's pages
    std::uint32_t root = 0;      // root index page
};

struct TableDef {
    std::uint32_t page = 0;
    std::uint8_t tableType = 0;  // 0x4E user, 0x53 system
    std::uint32_t rowCount = 0;
    std::uint16_t varColumnCount = 0;
    std::uint32_t ownedPagesMap = 0;  // row pointer
    std::uint32_t freePagesMap = 0;   // row pointer
    std::vector<ColumnDef> columns;   // ascending column number
    std::vector<Index> indexes;
    std::vector<RealIndexPages> realIndexes;  // by physical index number
};

TableDef readTableDef(const PageFile& file, std::uint32_t page);

}  // namespace jet::detail
