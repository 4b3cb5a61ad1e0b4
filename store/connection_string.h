// OLE DB style connection strings: "Key=value;Key=value". Keys ignore case; a value may be put in
// single or double quotes (the quote doubled inside), which it must be when it holds a ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

inline constexpr std::u16string_view kJetProvider = u"Microsoft.Jet.OLEDB.4.0";

class ConnectionString {
public:
    // Never fails: pieces without "=" are kept out, as the provider ignores them.
    static ConnectionString parse(std::u16string_view text);

    // The value of the last pair with this key, if any.
    std::optional<std::u16string> value(std::u16string_view key) const;

private:
    std::vector<std::pair<std::u16string, std::u16string>> pairs_;
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False".
// The file goes in verbatim unless the text would then name another file (a ";", a leading
// quote, blanks at either end); only then is it quoted.
std::u16string composeConnectionString(std::u16string_view file);

}  // namespace store
