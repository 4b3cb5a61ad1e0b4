// The article list: refresh.
#include "app/form1.h"
#include "browse/list_layout.h"
#include "browse/list_query.h"
#include "browse/status_texts.h"
#include "store/dataset.h"
#include "store/schema.h"

void TForm1::Button_RefreshClick() {
    ReloadList(*ADOQuery1, store::schema::kSelectArticlesNewestFirst);
    ApplyListLayout(*DBGrid1);
    const int rows = ADOQuery1->RecordCount();
    StatusBar1->SetPanelText(0, CountText(rows));
    StatusBar1->SetPanelText(1, VersionLineText(Edit_SoftVer->text(), rows));
}
