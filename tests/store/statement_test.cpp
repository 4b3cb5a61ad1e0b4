#include <gtest/gtest.h>

#include <string>

#include "store/schema.h"
#include "store/statement.h"
#include "store/text.h"

namespace {

using store::parseStatement;
using store::Statement;

TEST(Statement, TheProgramsStatements) {
    {
        const Statement s = parseStatement(store::schema::kSelectAllArticles);
        EXPECT_TRUE(s.allColumns);
        EXPECT_EQ(s.table, u"Article");
        EXPECT_FALSE(s.where);
        EXPECT_FALSE(s.orderBy);
    }
    {
        const Statement s = parseStatement(store::schema::kSelectArticlesNewestFirst);
        EXPECT_FALSE(s.allColumns);
        EXPECT_EQ(s.columns, (std::vector<std::u16string>{u"id", u"title", u"Content"}));
        ASSERT_TRUE(s.orderBy);
        EXPECT_EQ(s.orderBy->column, u"id");
        EXPECT_TRUE(s.orderBy->descending);
    }
    {
        const Statement s = parseStatement(store::schema::kSelectArticlesByTitle);
        ASSERT_TRUE(s.where);
        EXPECT_EQ(s.where->column, u"Title");
        EXPECT_TRUE(s.where->parameter);
    }
    {
        const Statement s = parseStatement(store::schema::kSelectArticlesByCategory);
        ASSERT_TRUE(s.where);
        EXPECT_EQ(s.where->column, u"ClassName");
        EXPECT_TRUE(s.where->parameter);
    }
    {
        const Statement s = parseStatement(store::schema::kSelectCategories);
        EXPECT_EQ(s.columns,
                  (std::vector<std::u16string>{u"Classid", u"ClassName", u"ClassIDPath"}));
        EXPECT_EQ(s.table, u"Class");
    }
    EXPECT_EQ(parseStatement(store::schema::kDesignTimeStatement).table, u"data");
}

struct LiteralCase {
    std::u16string sql;
    std::u16string literal;
};

TEST(Statement, LikeLiterals) {
    const LiteralCase cases[] = {
        // the category statement as pasted together, with its trailing blank
        {u"Select * from Article where ClassName like '%0,1,16,%' ", u"%0,1,16,%"},
        {u"select * from article where title like 'It''s'", u"It's"},
        {u"Select * from Article where Title like ''''", u"'"},
        {u"Select * from Article where Title like ''", u""},
        {u"Select * from Article where Title like '%'", u"%"},
        {u"Select * from Article where Title like '  '", u"  "},
        {u"Select * from Article where Title like '%ＡＢ胃%'", u"%ＡＢ胃%"},
        {u"Select * from Article where Title like 'a;b'", u"a;b"},
    };
    for (const auto& c : cases) {
        const Statement s = parseStatement(c.sql);
        ASSERT_TRUE(s.where) << store::toUtf8(c.sql);
        EXPECT_FALSE(s.where->parameter);
        EXPECT_EQ(s.where->literal, c.literal) << store::toUtf8(c.sql);
    }
}

TEST(Statement, CaseBlanksAndLineBreaks) {
    const std::u16string forms[] = {
        u"SELECT ID, Title FROM ARTICLE WHERE title LIKE ? ORDER BY id ASC",
        u"select id ,title from article where TITLE like ? order by ID asc",
        u"  Select\tid,\r\ntitle from Article\r\nwhere Title like ?\r\norder  by id\r\n",
        u"Select id,title from Article where Title like?order by id;",
    };
    for (const auto& sql : forms) {
        const Statement s = parseStatement(sql);
        ASSERT_EQ(s.columns.size(), 2u) << store::toUtf8(sql);
        EXPECT_TRUE(store::equalsFolded(s.table, std::u16string_view(u"article")));
        ASSERT_TRUE(s.where);
        EXPECT_TRUE(s.where->parameter);
        ASSERT_TRUE(s.orderBy);
        EXPECT_FALSE(s.orderBy->descending);
    }
    EXPECT_EQ(parseStatement(u"Select 标题 from 文章").columns.front(), u"标题");
}

TEST(Statement, EverythingElseIsUnsupported) {
    const std::u16string refused[] = {
        u"",
        u"   ",
        u"Update Article set Title='x'",
        u"Delete from Article",
        u"Select",
        u"Select * from",
        u"Select *, id from Article",
        u"Select id, from Article",
        u"Select id title from Article",
        u"Select Article.id from Article",
        u"Select count(*) from Article",
        u"Select distinct Title from Article",
        u"Select * from Article, Class",
        u"Select * from Article where Title = 'x'",
        u"Select * from Article where Title like 'x",
        u"Select * from Article where Title like x",
        u"Select * from Article where Title like 'a' or 1=1",
        u"Select * from Article where Title like 'a'' or ''1''=''1",
        u"Select * from Article where Title like ? and id like ?",
        u"Select * from Article order id",
        u"Select * from Article order by id desc, title",
        u"Select * from Article order by",
        u"Select * from Article; drop table Article",
        u"ＳＥＬＥＣＴ * from Article",
        u"Select * from [Article]",
        u"Select * from Article where like 'x'",
    };
    for (const auto& sql : refused) {
        try {
            parseStatement(sql);
            ADD_FAILURE() << "accepted: " << store::toUtf8(sql);
        } catch (const store::UnsupportedStatement& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("unsupported statement"), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + store::toUtf8(sql) + "\""), std::string::npos) << message;
        }
    }
}

}  // namespace
