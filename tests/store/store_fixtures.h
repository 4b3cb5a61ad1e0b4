// Small in-memory stores for the data-access tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dataset.h"
#include "store/table_source.h"

namespace store_test {

struct ArticleRow {
    std::int32_t id;
    std::optional<std::u16string> title;
    std::u16string content;
    double editDate;
    std::u16string path;
};

inline jet::Column column(const char* name, jet::ColumnType type) {
    jet::Column c;
    c.name = name;
    c.type = type;
    c.sortOrder = 2052;
    return c;
}

inline jet::Table articleTable(const std::vector<ArticleRow>& rows) {
    jet::Table t;
    t.name = "Article";
    t.columns = {column("ID", jet::ColumnType::Long), column("Title", jet::ColumnType::Text),
                 column("Content", jet::ColumnType::Memo),
                 column("Editdate", jet::ColumnType::DateTime),
                 column("ClassName", jet::ColumnType::Text)};
    for (const auto& r : rows) {
        jet::Value title;
        if (r.title) title = *r.title;
        t.rows.push_back({r.id, title, r.content, jet::DateTime{r.editDate}, r.path});
    }
    return t;
}

inline jet::Table classTable() {
    jet::Table t;
    t.name = "Class";
    t.columns = {
        column("Classid", jet::ColumnType::Long),  column("ClassName", jet::ColumnType::Text),
        column("ParentID", jet::ColumnType::Long), column("ClassOrderId", jet::ColumnType::Long),
        column("ClassCon", jet::ColumnType::Memo), column("ClassIDPath", jet::ColumnType::Memo),
        column("ClassUrl", jet::ColumnType::Memo), column("ClassWrite", jet::ColumnType::Boolean)};
    t.rows.push_back({std::int32_t{1}, std::u16string(u"疾病百科"), std::int32_t{0},
                      std::int32_t{10}, std::u16string(u"疾病百科"), std::u16string(u"0,1,"),
                      std::u16string(), false});
    t.rows.push_back({std::int32_t{2}, std::u16string(u"内科疾病"), std::int32_t{1},
                      std::int32_t{1}, std::u16string(u"内科疾病"), std::u16string(u"0,1,2,"),
                      std::u16string(), true});
    t.rows.push_back({std::int32_t{20}, std::u16string(u"外科疾病"), std::int32_t{1},
                      std::int32_t{2}, jet::Value{}, jet::Value{}, std::u16string(), true});
    return t;
}

// 44000.0 is 2020/6/18.
inline std::vector<ArticleRow> sampleArticles() {
    return {
        {3, u"急性胃炎", u"0A1B", 44000.0, u"0,1,2,"},
        {5, u"It's HIV", u"2C3D", 44000.5, u"0,1,20,"},
        {7, u"ＨＩＶ感染", u"4E5F", 44001.0, u"0,1,2,"},
        {8, std::nullopt, u"", 44002.0, u"0,1,20,"},
        {11, u"Type 2 糖尿病", u"6A7B", 44003.25, u"0,1,2,"},
    };
}

// An opener over fixed tables that counts how often each is read.
struct CountingTables : store::TableSource {
    std::shared_ptr<store::MemoryTables> tables;
    std::shared_ptr<int> opens;
    std::shared_ptr<int> reads;
    bool hasTable(std::string_view name) const override { return tables->hasTable(name); }
    std::shared_ptr<const jet::Table> readTable(std::string_view name) const override {
        ++*reads;
        return tables->readTable(name);
    }
};

struct Store {
    std::shared_ptr<store::MemoryTables> tables = std::make_shared<store::MemoryTables>();
    std::shared_ptr<int> opens = std::make_shared<int>(0);
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    std::filesystem::path lastFile;

    store::TableSourceOpener opener() {
        return [this](const std::filesystem::path& file) -> std::unique_ptr<store::TableSource> {
            ++*opens;
            lastFile = file;
            auto source = std::make_unique<CountingTables>();
            source->tables = tables;
            source->opens = opens;
            source->reads = reads;
            return source;
        };
    }
};

}  // namespace store_test
