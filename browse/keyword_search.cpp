// Keyword search over the titles.
#include "app/form1.h"
#include "browse/list_layout.h"
#include "browse/list_query.h"
#include "browse/status_texts.h"
#include "store/dataset.h"
#include "store/schema.h"

void TForm1::Button_SearchClick() {
    const QString keyword = searchkeyword->text();
    if (keyword.isEmpty()) {
        seams().messageBox->show(kEmptyKeywordMessage);
        return;
    }
    // The keyword reaches the engine only as the parameter's value.
    ReloadList(*ADOQuery1, store::schema::kSelectArticlesByTitle,
               store::schema::keywordPattern(keyword.toStdU16String()));
    StatusBar1->SetPanelText(0, HitText(keyword, ADOQuery1->RecordCount()));
    if (ADOQuery1->Eof()) FallBackToEveryArticle(*ADOQuery1, *seams().messageBox);
    ApplyListLayout(*DBGrid1);
}

void TForm1::searchkeywordChange() { Button_Search->setDefault(true); }

void TForm1::searchkeywordClick() { searchkeyword->clear(); }

void TForm1::searchkeywordDblClick() { searchkeyword->clear(); }
