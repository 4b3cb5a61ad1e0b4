#include "store/jet/article_store.h"

#include <algorithm>

namespace jet {

namespace {

Column column(const char* name, ColumnType type, std::uint16_t size = 0, bool compressed = false,
              bool autoNumber = false) {
    Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.sortOrder = kStoreSortOrder;
    c.compressedUnicode = compressed;
    c.autoNumber = autoNumber;
    return c;
}

Index index(const char* name, int column, bool primaryKey) {
    Index ix;
    ix.name = name;
    ix.columns = {column};
    ix.primaryKey = primaryKey;
    ix.unique = primaryKey;
    return ix;
}

std::u16string ascii(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

Table articleTableSchema() {
    Table t;
    t.name = "Article";
    t.columns = {
        column("ID", ColumnType::Long, 0, false, true),
        column("Title", ColumnType::Text, 100, true), column("Content", ColumnType::Memo, 0, false),
        column("Editdate", ColumnType::DateTime), column("ClassName", ColumnType::Text, 100, true)};
    t.indexes = {index("PrimaryKey", 0, true)};
    return t;
}

Table classTableSchema() {
    Table t;
    t.name = "Class";
    t.columns = {column("Classid", ColumnType::Long, 0, false, true),
                 column("ClassName", ColumnType::Text, 100, true),
                 column("ParentID", ColumnType::Long),
                 column("ClassOrderId", ColumnType::Long),
                 column("ClassCon", ColumnType::Memo, 0, false),
                 column("ClassIDPath", ColumnType::Memo, 0, true),
                 column("ClassUrl", ColumnType::Memo, 0, true),
                 column("ClassWrite", ColumnType::Boolean)};
    t.indexes = {index("PrimaryKey", 0, true), index("Classid", 0, false),
                 index("ClassOrderId", 3, false), index("ParentID", 2, false)};
    return t;
}

Table dataTableSchema() {
    Table t;
    t.name = "data";
    t.columns = {column("Note", ColumnType::Text, 100, true)};
    t.rows = {{ascii("Article store")}};
    return t;
}

DatabaseSpec buildArticleStoreSpec(DateTime created, std::vector<ArticleRecord> articles,
                                   std::vector<CategoryRecord> categories) {
    std::sort(articles.begin(), articles.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    std::sort(categories.begin(), categories.end(),
              [](const auto& a, const auto& b) { return a.classId < b.classId; });
    DatabaseSpec spec;
    spec.created = created;
    spec.sortOrder = kStoreSortOrder;

    Table article = articleTableSchema();
    article.rows.reserve(articles.size());
    for (auto& a : articles) {
        article.rows.push_back(
            {a.id, std::move(a.title), ascii(a.content), a.editDate, std::move(a.classPath)});
    }
    Table cls = classTableSchema();
    for (auto& c : categories) {
        cls.rows.push_back({c.classId, std::move(c.name), c.parentId, c.orderId, std::move(c.con),
                            std::move(c.idPath), std::move(c.url), c.writable});
    }
    spec.tables = {std::move(article), std::move(cls), dataTableSchema()};
    return spec;
}

}  // namespace jet
