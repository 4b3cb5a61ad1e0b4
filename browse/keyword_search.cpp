// Keyword search over the titles.
#include "app/form1.h"
#include "browse/list_layout.h"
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
    ADOQuery1->Close();
    ADOQuery1->SQL().Clear();
    ADOQuery1->SQL().Add(store::schema::kSelectArticlesByTitle);
    ADOQuery1->SetParameter(store::schema::keywordPattern(keyword.toStdU16String()));
    ADOQuery1->Open();
    StatusBar1->SetPanelText(0, HitText(keyword, ADOQuery1->RecordCount()));
    if (ADOQuery1->Eof()) {
        seams().messageBox->show(kNoHitsMessage);
        ADOQuery1->Close();
        ADOQuery1->SQL().Clear();
        ADOQuery1->SQL().Add(store::schema::kSelectAllArticles);
        ADOQuery1->Open();
    }
    ApplyListLayout(*DBGrid1);
}

void TForm1::searchkeywordChange() { Button_Search->setDefault(true); }

void TForm1::searchkeywordClick() { searchkeyword->clear(); }

void TForm1::searchkeywordDblClick() { searchkeyword->clear(); }
