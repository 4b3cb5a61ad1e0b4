#include "platform/wnd_method.h"

#include <QWheelEvent>
#include <algorithm>

namespace {

std::uint16_t wheelDeltaWord(int delta) {
    const int clamped = std::clamp(delta, -32768, 32767);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

}  // namespace

TMessage MessageFromEvent(QEvent* event) {
    TMessage message;
    message.event = event;
    if (event->type() == QEvent::Wheel) {
        const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
        const bool horizontal = angle.y() == 0 && angle.x() != 0;
        message.Msg = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        message.WParamHi = wheelDeltaWord(horizontal ? angle.x() : angle.y());
    } else {
        message.Msg = WM_APP + static_cast<std::uint32_t>(event->type());
    }
    message.WParam = static_cast<std::uint32_t>(message.WParamHi) << 16 | message.WParamLo;
    return message;
}
