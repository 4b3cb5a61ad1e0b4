// Index keys and the B-tree pages of an index (leaves, and node pages above them when needed).
#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/types.h"
#include "store/jet/write_pages.h"

namespace jet::wr {

// Key bytes of one row for an ascending index over the given columns. Throws Error for a column
// type or text sort order whose key encoding the writer does not know.
Bytes indexKey(const std::vector<const Column*>& columns, const std::vector<const Value*>& values);

// A leaf entry: the key, then the row's page (3 bytes, big-endian) and row number.
Bytes leafEntry(const Bytes& key, std::uint32_t page, std::uint32_t row);

struct IndexTree {
    std::uint32_t root = 0;
    std::vector<std::uint32_t> pages;  // every page of the index, for its usage map
};

// Writes entries (already in ascending byte order) into leaf pages, chained left to right, and
// node pages above them until one root page remains. An empty index is one empty leaf.
IndexTree writeIndexPages(PageFile& file, std::uint32_t tdefPage,
                          const std::vector<Bytes>& entries);

}  // namespace jet::wr
