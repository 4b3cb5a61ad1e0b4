// Loads of the list queries: the article list behind the grid, and the category lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class MessageBoxSeam;
namespace store {
class Query;
}

// Closes the query, gives it the one statement (and its bound value, if it takes one), opens it.
void ReloadList(store::Query& list, std::u16string_view statement,
                std::optional<std::u16string> boundValue = std::nullopt);

// After a search or a pick without hits: tells the user, then lists every article in the store's
// own order.
void FallBackToEveryArticle(store::Query& list, MessageBoxSeam& messageBox);
