// Keyword search over the titles.
#include "app/form1.h"

void TForm1::Button_SearchClick() {}

void TForm1::searchkeywordChange() {}

void TForm1::searchkeywordClick() {}

void TForm1::searchkeywordDblClick() {}
