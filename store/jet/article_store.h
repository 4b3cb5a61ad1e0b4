// The article store's tables: Article, Class and the one-row table data, as a writable spec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/jet/types.h"
#include "store/jet/writer.h"

namespace jet {

struct ArticleRecord {
    std::int32_t id = 0;
    std::u16string title;
    std::string content;  // enciphered body as upper-case hex digits
    DateTime editDate;
    std::u16string classPath;  // e.g. u"0,1,16,"
};

struct CategoryRecord {
    std::int32_t classId = 0;
    std::u16string name;
    std::int32_t parentId = 0;
    std::int32_t orderId = 0;
    std::u16string con;     // shipped stores repeat the name here
    std::u16string idPath;  // the category's own path
    std::u16string url;
    bool writable = false;
};

inline constexpr std::uint16_t kStoreSortOrder = 2052;

Table articleTableSchema();
Table classTableSchema();
Table dataTableSchema();

// Article, Class and data with their rows in ascending key order. Throws Error on a record the
// tables cannot hold (duplicate id, text longer than its column).
DatabaseSpec buildArticleStoreSpec(DateTime created, std::vector<ArticleRecord> articles,
                                   std::vector<CategoryRecord> categories);

}  // namespace jet
