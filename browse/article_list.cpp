// The article list: refresh.
#include "app/form1.h"
#include "browse/list_layout.h"
#include "browse/status_texts.h"
#include "store/dataset.h"
#include "store/schema.h"

void TForm1::Button_RefreshClick() {
    ADOQuery1->Close();
    ADOQuery1->SQL().Clear();
    ADOQuery1->SQL().Add(store::schema::kSelectArticlesNewestFirst);
    ADOQuery1->Open();
    ApplyListLayout(*DBGrid1);
    const int rows = ADOQuery1->RecordCount();
    StatusBar1->SetPanelText(0, CountText(rows));
    StatusBar1->SetPanelText(1, VersionLineText(Edit_SoftVer->text(), rows));
}
