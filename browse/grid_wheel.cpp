// Wheel navigation in the article grid.
#include <cstdint>
#include <stdexcept>

#include "app/form1.h"
#include "store/dataset.h"

void TForm1::GridWndProc(TMessage& Message) {
    if (Message.Msg != WM_MOUSEWHEEL) {
        OldGridWnd(Message);
        return;
    }
    // One record per message, whatever the size of the turn; the message goes no further. A
    // failed move (a closed list) gets the default error report, as any handler's failure does.
    const auto delta = static_cast<std::int16_t>(Message.WParamHi);
    Guarded([this, delta] {
        store::DataSource* source = DBGrid1->GetDataSource();
        store::Query* dataSet = source != nullptr ? source->DataSet() : nullptr;
        if (dataSet == nullptr) throw std::logic_error("The grid has no dataset");
        dataSet->MoveBy(delta < 0 ? 1 : -1);
    });
}
