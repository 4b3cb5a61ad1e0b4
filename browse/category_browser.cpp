// Category browsing.
#include "app/form1.h"

void TForm1::Button_Get_DBClassNameClick() {}

void TForm1::Button1Click() {}

void TForm1::ListBox_ClassNameClick() {}
