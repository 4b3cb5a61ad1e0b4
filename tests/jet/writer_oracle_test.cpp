// Files our writer made, read by mdbtools and mdb-reader, value by value against our reader; and
// mdb-schema's view of the tables, columns and indexes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/jet/reader.h"
#include "store/jet/writer.h"
#include "tests/common/required_by_ci.h"
#include "tests/jet/oracles.h"
#include "tests/jet/writer_test_support.h"

namespace {

namespace fs = std::filesystem;

class WrittenArticleStore : public testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ =
            new std::string((fs::temp_directory_path() / "veltrano-writer-oracle.mdb").string());
        const jet::Bytes bytes = jet::writeDatabase(writertest::articleStore(120));
        std::ofstream(*path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    static void TearDownTestSuite() {
        fs::remove(*path_);
        delete path_;
    }
    static std::string* path_;
};
std::string* WrittenArticleStore::path_ = nullptr;

TEST_F(WrittenArticleStore, MdbExportSeesEveryValueOurReaderSees) {
    if (!jettest::haveProgram("mdb-export"))
        SKIP_OR_FAIL_UNDER_CI() << "mdb-export is not installed";
    const auto db = jet::Database::open(*path_);
    EXPECT_EQ(jettest::mdbTables(*path_, false), db.tableNames());
    for (const char* name : {"Article", "Class", "data", "MSysObjects", "MSysACEs"}) {
        SCOPED_TRACE(name);
        const auto t = db.readTable(name);
        const auto exported = jettest::mdbExport(*path_, name);
        ASSERT_TRUE(exported.has_value());
        ASSERT_EQ(exported->header.size(), t.columns.size());
        ASSERT_EQ(exported->rows.size(), t.rows.size());
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const auto diff =
                    jettest::compareWithMdbExport(t.columns[c], t.rows[r][c], exported->rows[r][c]);
                EXPECT_TRUE(diff.empty())
                    << "row " << r << " " << t.columns[c].name << ": " << diff;
            }
        }
    }
}

TEST_F(WrittenArticleStore, MdbReaderSeesEveryValueOurReaderSees) {
    if (const auto why = jettest::mdbReaderUnavailable(); !why.empty())
        SKIP_OR_FAIL_UNDER_CI() << why;
    const auto dump = jettest::mdbReaderDump(*path_, true);
    ASSERT_TRUE(dump.has_value());
    const auto db = jet::Database::open(*path_);
    std::size_t seen = 0;
    for (const auto& theirs : *dump) {
        SCOPED_TRACE(theirs.name);
        ASSERT_TRUE(theirs.error.empty()) << theirs.error;
        const auto t = db.readTable(theirs.name);
        ASSERT_EQ(theirs.columns.size(), t.columns.size());
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            EXPECT_EQ(theirs.columns[c].first, jettest::mdbReaderTypeName(t.columns[c].type));
            EXPECT_EQ(theirs.columns[c].second, t.columns[c].name);
        }
        ASSERT_EQ(theirs.rows.size(), t.rows.size());
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const auto diff =
                    jettest::compareWithMdbReader(t.columns[c], t.rows[r][c], theirs.rows[r][c]);
                EXPECT_TRUE(diff.empty())
                    << "row " << r << " " << t.columns[c].name << ": " << diff;
            }
        }
        ++seen;
    }
    EXPECT_EQ(seen, 7u) << "four system tables and three user tables";
}

TEST_F(WrittenArticleStore, MdbSchemaListsTablesColumnsAndIndexes) {
    if (!jettest::haveProgram("mdb-schema"))
        SKIP_OR_FAIL_UNDER_CI() << "mdb-schema is not installed";
    const auto schema = jettest::runCommand("mdb-schema " + jettest::shellQuote(*path_) + " mysql");
    ASSERT_TRUE(schema.has_value());
    for (const char* line :
         {"CREATE TABLE `Article`", "`ID`\t\t\tint not null auto_increment unique",
          "`Title`\t\t\tvarchar (50)", "`Content`\t\t\ttext", "`Editdate`\t\t\tdatetime",
          "`ClassName`\t\t\tvarchar (50)", "ALTER TABLE `Article` ADD PRIMARY KEY (`ID`);",
          "CREATE TABLE `Class`", "`Classid`\t\t\tint not null auto_increment unique",
          "`ClassWrite`\t\t\tboolean NOT NULL", "ALTER TABLE `Class` ADD PRIMARY KEY (`Classid`);",
          "ALTER TABLE `Class` ADD INDEX `Classid` (`Classid`);",
          "ALTER TABLE `Class` ADD INDEX `ClassOrderId` (`ClassOrderId`);",
          "ALTER TABLE `Class` ADD INDEX `ParentID` (`ParentID`);", "CREATE TABLE `data`"}) {
        EXPECT_NE(schema->find(line), std::string::npos) << line << "\n" << *schema;
    }
}

TEST_F(WrittenArticleStore, MdbCountReadsTheDefinitionsRowCount) {
    if (!jettest::haveProgram("mdb-count")) SKIP_OR_FAIL_UNDER_CI() << "mdb-count is not installed";
    const auto count = jettest::runCommand("mdb-count " + jettest::shellQuote(*path_) + " Article");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(std::stoi(*count), 120);
}

}  // namespace
