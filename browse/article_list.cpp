// The article list: refresh.
#include "app/form1.h"

void TForm1::Button_RefreshClick() {}
