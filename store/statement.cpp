#include "store/statement.h"

#include "store/text.h"

namespace store {

namespace {

// Keywords are plain ASCII words; a full-width look-alike is a name, not a keyword.
bool isKeywordText(std::u16string_view word, std::string_view kw) {
    if (word.size() != kw.size()) return false;
    for (std::size_t i = 0; i < kw.size(); ++i) {
        char16_t c = word[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c != static_cast<char16_t>(kw[i])) return false;
    }
    return true;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool isNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || (c >= 0x80 && c != 0x3000);
}

class Parser {
public:
    explicit Parser(std::u16string_view sql) : sql_(sql) {}

    Statement run() {
        Statement st;
        keyword("SELECT");
        if (symbol(u'*')) {
            st.allColumns = true;
        } else {
            st.columns.push_back(name("a column name or \"*\""));
            while (symbol(u',')) st.columns.push_back(name("a column name after \",\""));
        }
        keyword("FROM");
        st.table = name("a table name");
        if (tryKeyword("WHERE")) {
            Statement::Like like;
            like.column = name("a column name after WHERE");
            keyword("LIKE");
            if (symbol(u'?')) {
                like.parameter = true;
            } else {
                like.literal = literal();
            }
            st.where = std::move(like);
        }
        if (tryKeyword("ORDER")) {
            keyword("BY");
            Statement::OrderBy order;
            order.column = name("a column name after ORDER BY");
            if (tryKeyword("DESC")) {
                order.descending = true;
            } else {
                tryKeyword("ASC");
            }
            st.orderBy = std::move(order);
        }
        symbol(u';');
        skipBlanks();
        if (pos_ != sql_.size()) fail("unexpected text after the statement");
        return st;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw UnsupportedStatement("unsupported statement \"" + toUtf8(sql_) + "\": " + why +
                                   " at character " + std::to_string(pos_ + 1));
    }

    void skipBlanks() {
        while (pos_ < sql_.size() && isBlank(sql_[pos_])) ++pos_;
    }

    // The next word, without consuming it.
    std::u16string_view peekWord() {
        skipBlanks();
        std::size_t end = pos_;
        while (end < sql_.size() && isNameChar(sql_[end])) ++end;
        return sql_.substr(pos_, end - pos_);
    }

    static bool isKeyword(std::u16string_view word) {
        for (const char* k : {"SELECT", "FROM", "WHERE", "LIKE", "ORDER", "BY", "ASC", "DESC"})
            if (isKeywordText(word, k)) return true;
        return false;
    }

    bool tryKeyword(const char* kw) {
        const std::u16string_view word = peekWord();
        if (word.empty() || !isKeywordText(word, kw)) return false;
        pos_ += word.size();
        return true;
    }

    void keyword(const char* kw) {
        if (!tryKeyword(kw)) fail(std::string("expected ") + kw);
    }

    bool symbol(char16_t c) {
        skipBlanks();
        if (pos_ < sql_.size() && sql_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::u16string name(const char* what) {
        const std::u16string_view word = peekWord();
        if (word.empty() || isKeyword(word)) fail(std::string("expected ") + what);
        pos_ += word.size();
        return std::u16string(word);
    }

    std::u16string literal() {
        if (!symbol(u'\'')) fail("expected a quoted pattern or \"?\" after LIKE");
        std::u16string text;
        while (true) {
            if (pos_ >= sql_.size()) fail("the quoted pattern is not closed");
            const char16_t c = sql_[pos_++];
            if (c == u'\'') {
                if (pos_ < sql_.size() && sql_[pos_] == u'\'') {
                    text.push_back(u'\'');
                    ++pos_;
                    continue;
                }
                return text;
            }
            text.push_back(c);
        }
    }

    std::u16string_view sql_;
    std::size_t pos_ = 0;
};

}  // namespace

Statement parseStatement(std::u16string_view sql) { return Parser(sql).run(); }

}  // namespace store
