// Links to the maker's pages.
#include "app/form1.h"

void TForm1::Image1Click() {}

void TForm1::Label3Click() {}

void TForm1::Label5Click() {}

void TForm1::Label8Click() {}

void TForm1::Label9Click() {}

void TForm1::Button_WebClick() {}

void TForm1::Button_UpdataClick() {}
