#include "store/table_source.h"

#include <stdexcept>

#include "store/error.h"
#include "store/text.h"

namespace store {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return equalsFolded(std::u16string_view(fromUtf8(a)), b);
}

}  // namespace

MemoryTables::MemoryTables(std::vector<jet::Table> tables) {
    for (auto& t : tables) add(std::move(t));
}

void MemoryTables::add(jet::Table table) {
    tables_.push_back(std::make_shared<const jet::Table>(std::move(table)));
}

bool MemoryTables::hasTable(std::string_view name) const {
    for (const auto& t : tables_)
        if (sameName(t->name, name)) return true;
    return false;
}

std::shared_ptr<const jet::Table> MemoryTables::readTable(std::string_view name) const {
    for (const auto& t : tables_)
        if (sameName(t->name, name)) return t;
    throw Error("no table \"" + std::string(name) + "\"");
}

TableSourceOpener memoryOpener(std::shared_ptr<const MemoryTables> tables) {
    return [tables](const std::filesystem::path&) -> std::unique_ptr<TableSource> {
        return std::make_unique<MemoryTables>(*tables);
    };
}

}  // namespace store
