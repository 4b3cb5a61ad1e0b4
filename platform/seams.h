// The desktop services the main window uses, behind small interfaces: main() passes the real ones,
// tests pass their own.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// A modal message box captioned with the application title, with one OK button.
class MessageBoxSeam {
public:
    virtual ~MessageBoxSeam() = default;
    virtual void show(const QString& text) = 0;
};

// Opens an address with the desktop's default handler. The outcome is not reported.
class ShellSeam {
public:
    virtual ~ShellSeam() = default;
    virtual void openAddress(const QString& address) = 0;
};

// Whether the machine reports a network connection.
class ConnectivitySeam {
public:
    virtual ~ConnectivitySeam() = default;
    virtual bool isOnline() = 0;
};

// The embedded browser control. Navigate takes a plain file path, an "about:" address with inline
// HTML, or an http address; it starts the navigation and does not wait. It may throw.
class WebBrowser : public QWidget {
public:
    using QWidget::QWidget;
    virtual void Navigate(const QString& address) = 0;
};

struct PlatformSeams {
    std::shared_ptr<MessageBoxSeam> messageBox;
    std::shared_ptr<ShellSeam> shell;
    std::shared_ptr<ConnectivitySeam> connectivity;
    // Creates WebBrowser1 as a child of the given parent. textCodePage is the default text encoding
    // for pages without a declaration.
    std::function<WebBrowser*(QWidget* parent, const QString& textCodePage)> makeWebBrowser;
};
