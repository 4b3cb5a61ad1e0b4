// Where a connection reads its tables from: the Jet file named by its Data Source, or, for tests
// and benchmarks, tables held in memory.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "store/jet/types.h"

namespace store {

class TableSource {
public:
    virtual ~TableSource() = default;
    virtual bool hasTable(std::string_view name) const = 0;  // ignores case
    // Throws when the table cannot be read.
    virtual std::shared_ptr<const jet::Table> readTable(std::string_view name) const = 0;
};

// Opens the source a connection's Data Source names; throws when it cannot be opened.
using TableSourceOpener =
    std::function<std::unique_ptr<TableSource>(const std::filesystem::path& file)>;

// The Jet 4 reader over a file.
std::unique_ptr<TableSource> openJetFile(const std::filesystem::path& file);

class MemoryTables : public TableSource {
public:
    MemoryTables() = default;
    explicit MemoryTables(std::vector<jet::Table> tables);
    void add(jet::Table table);
    bool hasTable(std::string_view name) const override;
    std::shared_ptr<const jet::Table> readTable(std::string_view name) const override;

private:
    std::vector<std::shared_ptr<const jet::Table>> tables_;
};

// An opener that hands every connection the same tables, whatever the file.
TableSourceOpener memoryOpener(std::shared_ptr<const MemoryTables> tables);

}  // namespace store
