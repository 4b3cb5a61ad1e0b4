// Category browsing.
#include <stdexcept>
#include <string>

#include "app/form1.h"
#include "browse/list_layout.h"
#include "browse/status_texts.h"
#include "store/dataset.h"
#include "store/schema.h"

void TForm1::Button_Get_DBClassNameClick() {
    ADOQuery_GetClassName->Close();
    ADOQuery_GetClassName->SQL().Clear();
    ADOQuery_GetClassName->SQL().Add(store::schema::kSelectCategories);
    ADOQuery_GetClassName->Open();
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
    ADOQuery1->Close();
    ADOQuery1->SQL().Clear();
    ADOQuery1->SQL().Add(store::schema::kSelectArticlesByCategory);
    ADOQuery1->SetParameter(store::schema::categoryPattern(path.toStdU16String()));
    ADOQuery1->Open();
    StatusBar1->SetPanelText(
        0, HitText(ListBox_ClassName->item(index)->text(), ADOQuery1->RecordCount()));
    if (ADOQuery1->Eof()) {
        seams().messageBox->show(kNoHitsMessage);
        ADOQuery1->Close();
        ADOQuery1->SQL().Clear();
        ADOQuery1->SQL().Add(store::schema::kSelectAllArticles);
        ADOQuery1->Open();
    }
    ApplyListLayout(*DBGrid1);
}
