// A table as a connection holds it while open: the rows as read, plus the compact forms that
// queries scan. Text columns are kept folded (see foldText) in one buffer, so a LIKE scan or a
// sort walks memory in order; number-like columns keep their sort keys side by side.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "store/jet/types.h"

namespace store {

struct FoldedTextColumn {
    enum Kind : std::uint8_t { Null, Text, Other };
    std::vector<char16_t> chars;       // every row's folded text, one after another
    std::vector<std::uint32_t> begin;  // row i is chars[begin[i], begin[i + 1])
    std::vector<Kind> kind;

    std::u16string_view text(std::size_t row) const {
        return {chars.data() + begin[row], begin[row + 1] - begin[row]};
    }
};

struct NumberColumn {
    std::vector<double> value;
    std::vector<std::uint8_t> rank;  // 0 Null, 1 number, 2 anything else
};

struct LoadedTable {
    explicit LoadedTable(std::shared_ptr<const jet::Table> rows);

    std::shared_ptr<const jet::Table> table;
    // One entry per column; null where the column is of another type.
    std::vector<std::unique_ptr<FoldedTextColumn>> folded;  // Text columns
    std::vector<std::unique_ptr<NumberColumn>> numbers;     // Yes/No, numbers, dates

    const jet::Value& value(std::size_t row, std::size_t column) const;
};

}  // namespace store
