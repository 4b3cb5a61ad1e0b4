// Wheel navigation in the article grid.
#include "app/form1.h"

void TForm1::GridWndProc(TMessage& Message) {
    if (OldGridWnd) OldGridWnd(Message);
}
