#include "store/connection_string.h"

#include "store/text.h"

namespace store {

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

ConnectionString ConnectionString::parse(std::u16string_view text) {
    ConnectionString result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eq = text.find(u'=', pos);
        const std::size_t semi = text.find(u';', pos);
        if (eq == std::u16string_view::npos || (semi != std::u16string_view::npos && semi < eq)) {
            if (semi == std::u16string_view::npos) break;
            pos = semi + 1;  // a piece without "=": skipped
            continue;
        }
        const std::u16string key(trim(text.substr(pos, eq - pos)));
        pos = eq + 1;
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        std::u16string value;
        if (pos < text.size() && (text[pos] == u'"' || text[pos] == u'\'')) {
            const char16_t quote = text[pos++];
            while (pos < text.size()) {
                if (text[pos] == quote) {
                    if (pos + 1 < text.size() && text[pos + 1] == quote) {
                        value.push_back(quote);
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value.push_back(text[pos++]);
            }
            const std::size_t next = text.find(u';', pos);
            pos = next == std::u16string_view::npos ? text.size() : next + 1;
        } else {
            const std::size_t next = text.find(u';', pos);
            const std::size_t end = next == std::u16string_view::npos ? text.size() : next;
            value = std::u16string(trim(text.substr(pos, end - pos)));
            pos = next == std::u16string_view::npos ? text.size() : next + 1;
        }
        if (!key.empty()) result.pairs_.emplace_back(key, std::move(value));
    }
    return result;
}

std::optional<std::u16string> ConnectionString::value(std::u16string_view key) const {
    for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it)
        if (equalsFolded(it->first, key)) return it->second;
    return std::nullopt;
}

std::u16string composeConnectionString(std::u16string_view file) {
    std::u16string value(file);
    const bool needsQuotes = value.find(u';') != std::u16string::npos ||
                             (!value.empty() && (value.front() == u'"' || value.front() == u'\'' ||
                                                 isSpace(value.front()) || isSpace(value.back())));
    if (needsQuotes) {
        std::u16string quoted = u"\"";
        for (char16_t c : value) {
            quoted.push_back(c);
            if (c == u'"') quoted.push_back(c);
        }
        quoted.push_back(u'"');
        value = std::move(quoted);
    }
    return u"Provider=" + std::u16string(kJetProvider) + u";Data Source=" + value +
           u";Persist Security Info=False";
}

}  // namespace store
