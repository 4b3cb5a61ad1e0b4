// Seams that record what the window asks of the desktop, for tests.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/seams.h"

struct RecordingMessageBox : MessageBoxSeam {
    QStringList shown;
    void show(const QString& text) override { shown << text; }
};

struct FakeShell : ShellSeam {
    QStringList opened;
    void openAddress(const QString& address) override { opened << address; }
};

struct FakeConnectivity : ConnectivitySeam {
    bool online = false;
    int calls = 0;
    bool isOnline() override {
        ++calls;
        return online;
    }
};

struct NavigationLog {
    QStringList addresses;
    bool fail = false;
    // Runs on every navigation, before it fails (when it does).
    std::function<void()> onNavigate;
};

class FakeWebBrowser : public WebBrowser {
public:
    FakeWebBrowser(QWidget* parent, std::shared_ptr<NavigationLog> log)
        : WebBrowser(parent), log_(std::move(log)) {
        setFocusPolicy(Qt::StrongFocus);
    }
    void Navigate(const QString& address) override {
        log_->addresses << address;
        if (log_->onNavigate) log_->onNavigate();
        if (log_->fail) throw std::runtime_error("navigation refused");
    }

private:
    std::shared_ptr<NavigationLog> log_;
};

struct FakeDesktop {
    std::shared_ptr<RecordingMessageBox> messages = std::make_shared<RecordingMessageBox>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<NavigationLog> navigation = std::make_shared<NavigationLog>();

    PlatformSeams seams() const {
        PlatformSeams s;
        s.messageBox = messages;
        s.shell = shell;
        s.connectivity = connectivity;
        s.makeWebBrowser = [log = navigation](QWidget* parent, const QString&) -> WebBrowser* {
            return new FakeWebBrowser(parent, log);
        };
        return s;
    }
};
