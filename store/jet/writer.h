// Writes a complete Jet 4 database file (Access 2000-2003 format) from table definitions and rows.
#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/types.h"

namespace jet {

struct DatabaseSpec {
    DateTime created;                // the file's creation date; also seeds the password mask
    std::uint16_t sortOrder = 2052;  // default text sort order (LCID)
    std::vector<Table> tables;       // user tables, in catalog order
};

// The whole file. Deterministic: the same spec gives the same bytes. Besides the user tables
// the file holds the engine's system tables, containers and access rows. Throws Error on a spec
// it cannot write (a text longer than its column, a value of the wrong type, a duplicate key in
// a unique index, an index over a type or sort order it has no key encoding for, ...).
Bytes writeDatabase(const DatabaseSpec& spec);

}  // namespace jet
