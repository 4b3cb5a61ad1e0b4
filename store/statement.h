// The statements the program issues, and nothing more:
//   SELECT * | column {, column}
//   FROM table
//   [WHERE column LIKE 'literal' | WHERE column LIKE ?]
//   [ORDER BY column [ASC | DESC]]
// Keywords and names ignore case; a quote inside a literal is written twice; blanks and line
// breaks separate words and may trail the statement, as may one ";". Anything else is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/error.h"

namespace store {

struct Statement {
    struct Like {
        std::u16string column;
        bool parameter = false;  // "?": the pattern is the bound value
        std::u16string literal;  // the pattern when not a parameter, quotes undoubled
    };
    struct OrderBy {
        std::u16string column;
        bool descending = false;
    };

    bool allColumns = false;
    std::vector<std::u16string> columns;  // as written; empty when allColumns
    std::u16string table;
    std::optional<Like> where;
    std::optional<OrderBy> orderBy;
};

// Throws UnsupportedStatement; the message quotes the statement and says what did not fit.
Statement parseStatement(std::u16string_view sql);

}  // namespace store
