// One table as the writer lays it out: its definition (TDEF), rows, long values and indexes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/jet/types.h"
#include "store/jet/write_pages.h"

namespace jet::wr {

// An index as the table definition stores it; user indexes map to these flags.
struct IndexDef {
    std::string name;
    std::vector<int> columns;   // positions into the table's columns
    std::uint8_t flags = 0x80;  // 0x01 unique, 0x02 ignore nulls, 0x08 required
    std::uint8_t kind = 0;      // 1 primary key
};

std::vector<IndexDef> indexDefsOf(const Table& table);

struct ColumnLayout {
    const Column* column = nullptr;
    std::uint16_t number = 0;
    bool variable = false;
    std::uint16_t varIndex = 0;     // variable columns: slot in the row's offset table
    std::uint16_t fixedOffset = 0;  // fixed columns: offset in the fixed area
    std::uint16_t length = 0;       // as the definition stores it
    std::uint8_t flags = 0;
    std::uint8_t extraFlags = 0;
    std::uint16_t sortOrder = 0;
};

struct TableLayout {
    const Table* table = nullptr;
    bool system = false;
    std::vector<ColumnLayout> columns;
    std::vector<IndexDef> indexes;
    std::uint16_t varCount = 0;
    std::uint16_t fixedSize = 0;
};

// Checks the definition and places the columns. Throws Error on a definition it cannot write.
TableLayout layoutTable(const Table& table, std::vector<IndexDef> indexes, bool system,
                        std::uint16_t defaultSortOrder);

// Bytes of the table definition, which fixes how many pages it needs before anything is placed.
std::size_t tdefLength(const TableLayout& layout);

// Where the content went: the pointers the definition refers to.
struct TableContent {
    std::uint32_t ownedMap = 0;
    std::uint32_t freeMap = 0;
    std::vector<std::uint32_t> indexMaps;
    std::vector<std::uint32_t> indexRoots;
    std::vector<std::uint32_t> uniqueKeys;
    struct LongValueMaps {
        std::uint16_t column = 0;
        std::uint32_t owned = 0;
        std::uint32_t free = 0;
    };
    std::vector<LongValueMaps> longValueMaps;
    std::uint32_t rowCount = 0;
    std::uint32_t lastAutoNumber = 0;
};

// Appends the table's usage-map page, data pages, long-value pages and index pages.
TableContent writeTableContent(PageFile& file, const TableLayout& layout, std::uint32_t tdefPage);

// Writes the definition into its pages (as many as tdefLength needs, chained in this order).
void writeTdef(PageFile& file, const TableLayout& layout, const TableContent& content,
               const std::vector<std::uint32_t>& tdefPages);

std::size_t tdefPagesNeeded(std::size_t tdefLength);

}  // namespace jet::wr
