// Links to the maker's pages.
#include "app/form1.h"
#include "links/link_address.h"

namespace {

void OpenLink(const TForm1& form, LinkControl control) {
    form.seams().shell->openAddress(
        LinkAddress(control, form.Edit_SoftVer->text(), form.settings()));
}

}  // namespace

void TForm1::Image1Click() { OpenLink(*this, LinkControl::Image1); }

void TForm1::Label3Click() { OpenLink(*this, LinkControl::Label3); }

void TForm1::Label5Click() { OpenLink(*this, LinkControl::Label5); }

void TForm1::Label8Click() { OpenLink(*this, LinkControl::Label8); }

void TForm1::Label9Click() { OpenLink(*this, LinkControl::Label9); }

void TForm1::Button_WebClick() { OpenLink(*this, LinkControl::ButtonWeb); }

void TForm1::Button_UpdataClick() {
    seams().messageBox->show(kUpdateMessage);
    OpenLink(*this, LinkControl::ButtonUpdata);
}
