#include "store/loaded_table.h"

#include <limits>

#include "store/error.h"
#include "store/text.h"

namespace store {

namespace {

const jet::Value kNull{};

bool isNumberType(jet::ColumnType t) {
    switch (t) {
        case jet::ColumnType::Boolean:
        case jet::ColumnType::Byte:
        case jet::ColumnType::Integer:
        case jet::ColumnType::Long:
        case jet::ColumnType::Currency:
        case jet::ColumnType::Single:
        case jet::ColumnType::Double:
        case jet::ColumnType::DateTime:
            return true;
        default:
            return false;
    }
}

// The engine holds Yes as -1.
bool numberOf(const jet::Value& v, double& out) {
    if (const auto* b = std::get_if<bool>(&v)) return out = *b ? -1.0 : 0.0, true;
    if (const auto* x = std::get_if<std::uint8_t>(&v)) return out = *x, true;
    if (const auto* x = std::get_if<std::int16_t>(&v)) return out = *x, true;
    if (const auto* x = std::get_if<std::int32_t>(&v)) return out = *x, true;
    if (const auto* x = std::get_if<jet::Currency>(&v))
        return out = static_cast<double>(x->tenThousandths) / 10000.0, true;
    if (const auto* x = std::get_if<float>(&v)) return out = static_cast<double>(*x), true;
    if (const auto* x = std::get_if<double>(&v)) return out = *x, true;
    if (const auto* x = std::get_if<jet::DateTime>(&v)) return out = x->oleDays, true;
    return false;
}

}  // namespace

LoadedTable::LoadedTable(std::shared_ptr<const jet::Table> rows) : table(std::move(rows)) {
    const std::size_t columns = table->columns.size();
    const std::size_t count = table->rows.size();
    folded.resize(columns);
    numbers.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const jet::ColumnType type = table->columns[c].type;
        if (type == jet::ColumnType::Text) {
            auto col = std::make_unique<FoldedTextColumn>();
            col->chars.reserve(count * 8);
            col->begin.reserve(count + 1);
            col->begin.push_back(0);
            col->kind.reserve(count);
            folded[c] = std::move(col);
        } else if (isNumberType(type)) {
            auto col = std::make_unique<NumberColumn>();
            col->value.resize(count);
            col->rank.resize(count);
            numbers[c] = std::move(col);
        }
    }
    // One pass over the rows, row by row, for every column at once.
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (FoldedTextColumn* col = folded[c].get()) {
                const jet::Value& v = value(r, c);
                if (const auto* s = std::get_if<std::u16string>(&v)) {
                    for (char16_t ch : *s) col->chars.push_back(foldChar(ch));
                    col->kind.push_back(FoldedTextColumn::Text);
                } else {
                    col->kind.push_back(std::holds_alternative<std::monostate>(v)
                                            ? FoldedTextColumn::Null
                                            : FoldedTextColumn::Other);
                }
                if (col->chars.size() > std::numeric_limits<std::uint32_t>::max())
                    throw Error("the table \"" + table->name + "\" holds too much text");
                col->begin.push_back(static_cast<std::uint32_t>(col->chars.size()));
            } else if (NumberColumn* num = numbers[c].get()) {
                const jet::Value& v = value(r, c);
                if (std::holds_alternative<std::monostate>(v)) {
                    num->rank[r] = 0;
                } else if (numberOf(v, num->value[r])) {
                    num->rank[r] = 1;
                } else {
                    num->rank[r] = 2;
                }
            }
        }
    }
}

const jet::Value& LoadedTable::value(std::size_t row, std::size_t column) const {
    const auto& cells = table->rows[row];
    return column < cells.size() ? cells[column] : kNull;
}

}  // namespace store
