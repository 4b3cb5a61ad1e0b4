#include "platform/web_browser.h"

#include <unistd.h>

#include <QDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <cstring>

QtWebBrowser::QtWebBrowser(QWidget* parent, const QString& textCodePage)
    : WebBrowser(parent), profile_(new QWebEngineProfile(this)), view_(new QWebEngineView(this)) {
    auto* page = new QWebEnginePage(profile_, view_);
    QWebEngineSettings* settings = page->settings();
    settings->setDefaultTextEncoding(textCodePage);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    view_->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
}

QtWebBrowser::~QtWebBrowser() {
    // The page must go before the profile it lives in.
    delete view_;
}

void QtWebBrowser::Navigate(const QString& address) {
    static const QString kAbout = QStringLiteral("about:");
    if (address.startsWith(kAbout, Qt::CaseInsensitive)) {
        view_->setHtml(address.mid(kAbout.size()));
    } else if (QDir::isAbsolutePath(address)) {
        view_->load(QUrl::fromLocalFile(address));
    } else {
        view_->load(QUrl::fromUserInput(address));
    }
}

std::optional<std::string> WebEngineSandboxProblem(unsigned effectiveUid,
                                                   const char* disableSandbox,
                                                   const char* chromiumFlags) {
    if (effectiveUid != 0) return std::nullopt;
    // QtWebEngine switches its sandbox off when the variable is set at all, even to nothing.
    if (disableSandbox != nullptr) return std::nullopt;
    if (chromiumFlags != nullptr && std::strstr(chromiumFlags, "--no-sandbox") != nullptr)
        return std::nullopt;
    return std::string(
        "veltrano: the built-in web view (QtWebEngine) cannot run as root with its sandbox on.\n"
        "Run the program as a normal user, or start it with QTWEBENGINE_DISABLE_SANDBOX=1 set in "
        "the environment.\n");
}

void CheckWebEngineSandbox() {
    const auto problem = WebEngineSandboxProblem(static_cast<unsigned>(::geteuid()),
                                                 std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                                 std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (!problem) return;
    std::fputs(problem->c_str(), stderr);
    std::exit(1);
}
