// Category browsing.
#include <stdexcept>
#include <string>

#include "app/form1.h"
#include "browse/list_layout.h"
#include "browse/list_query.h"
#include "browse/status_texts.h"
#include "store/dataset.h"
#include "store/schema.h"

void TForm1::Button_Get_DBClassNameClick() {
    ReloadList(*ADOQuery_GetClassName, store::schema::kSelectCategories);
    ListBox_ClassName->clear();
    ListBox_Class_ID->clear();
    const int rows = ADOQuery_GetClassName->RecordCount();
    for (int i = 0; i < rows; ++i) {
        ListBox_ClassName->addItem(QString::fromStdU16String(
            ADOQuery_GetClassName->FieldByName(store::schema::kClassName)));
        ListBox_Class_ID->addItem(QString::fromStdU16String(
            ADOQuery_GetClassName->FieldByName(store::schema::kClassIdPath)));
        if (!ADOQuery_GetClassName->Eof()) ADOQuery_GetClassName->Next();
    }
    ADOQuery_GetClassName->Close();
}

void TForm1::Button1Click() {
    ListBox_ClassName->show();
    ListBox_ClassName->raise();
}

void TForm1::ListBox_ClassNameClick() {
    const int index = ListBox_ClassName->ItemIndex();
    ListBox_ClassName->hide();
    if (index < 0 || index >= ListBox_Class_ID->count() || index >= ListBox_ClassName->count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    const QString path = ListBox_Class_ID->item(index)->text();
    if (path.isEmpty()) return;
    // The path is bound as the parameter's value, never pasted into the statement.
    ReloadList(*ADOQuery1, store::schema::kSelectArticlesByCategory,
               store::schema::categoryPattern(path.toStdU16String()));
    StatusBar1->SetPanelText(
        0, HitText(ListBox_ClassName->item(index)->text(), ADOQuery1->RecordCount()));
    if (ADOQuery1->Eof()) FallBackToEveryArticle(*ADOQuery1, *seams().messageBox);
    ApplyListLayout(*DBGrid1);
}
