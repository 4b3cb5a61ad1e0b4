// The real message box: modal, captioned with the application's name, no icon, one OK button.
#pragma once

#include "platform/seams.h"

class QtMessageBox : public MessageBoxSeam {
public:
    void show(const QString& text) override;
};
