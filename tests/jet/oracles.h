// Running the independent Jet readers (mdbtools' mdb-export, npm mdb-reader) and putting our
// values in the form each of them prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/jet/types.h"

namespace jettest {

// Standard output of a shell command, or nothing when it could not run or exited non-zero.
std::optional<std::string> runCommand(const std::string& command);
bool haveProgram(const std::string& name);
std::string shellQuote(const std::string& s);

// mdb-export's view of one table: the header line, then each row's fields (nullopt for NULL).
struct ExportedTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::optional<std::string>>> rows;
};
std::optional<ExportedTable> mdbExport(const std::string& file, const std::string& table);
std::vector<std::string> mdbTables(const std::string& file, bool withSystemTables);

// mdb-reader's view, from tests/oracles/mdb-reader-dump.mjs.
struct DumpedTable {
    std::string name;
    std::string error;  // non-empty when mdb-reader could not read the table
    std::vector<std::pair<std::string, std::string>> columns;  // (type, name)
    std::vector<std::vector<std::string>> rows;                // encoded values
};
// Why mdb-reader cannot run here (node or node_modules missing), or empty.
std::string mdbReaderUnavailable();
std::optional<std::vector<DumpedTable>> mdbReaderDump(const std::string& file,
                                                      bool withSystemTables);

// Our value in mdb-export's text form (-b hex, -T '%Y-%m-%d %H:%M:%S'); nullopt for NULL.
std::optional<std::string> asMdbExport(const jet::Column& column, const jet::Value& value);
// Our value in the dump script's encoding.
std::string asMdbReader(const jet::Column& column, const jet::Value& value);
// mdb-reader's name for a column type.
std::string mdbReaderTypeName(jet::ColumnType type);

// Compares one value; floating-point text is compared as numbers. Returns a description of the
// difference, or empty when equal.
std::string compareWithMdbExport(const jet::Column& column, const jet::Value& ours,
                                 const std::optional<std::string>& theirs);
std::string compareWithMdbReader(const jet::Column& column, const jet::Value& ours,
                                 const std::string& theirs);

std::string hex(const std::vector<std::uint8_t>& bytes);

}  // namespace jettest
