// Article pages: decipher the body of the clicked row and show it.
#include "app/form1.h"

void TForm1::DBGrid1CellClick(int /*Column*/) {}
