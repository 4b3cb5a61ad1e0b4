#include "browse/list_query.h"

#include "browse/status_texts.h"
#include "platform/seams.h"
#include "store/dataset.h"
#include "store/schema.h"

void ReloadList(store::Query& list, std::u16string_view statement,
                std::optional<std::u16string> boundValue) {
    list.Close();
    list.SQL().Clear();
    list.SQL().Add(statement);
    if (boundValue) list.SetParameter(std::move(*boundValue));
    list.Open();
}

void FallBackToEveryArticle(store::Query& list, MessageBoxSeam& messageBox) {
    messageBox.show(kNoHitsMessage);
    ReloadList(list, store::schema::kSelectAllArticles);
}
