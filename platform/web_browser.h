// WebBrowser1 on QtWebEngine.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/seams.h"

class QWebEngineProfile;
class QWebEngineView;

// A web view in a private (off-the-record) profile, so nothing is written to the user's home.
// Pages without a character-set declaration are read in the text code page. Local pages may not
// read other local files.
class QtWebBrowser : public WebBrowser {
public:
    QtWebBrowser(QWidget* parent, const QString& textCodePage);
    ~QtWebBrowser() override;

    // "about:<html>" shows the HTML after "about:"; an absolute path shows that file; anything
    // else is loaded as a web address.
    void Navigate(const QString& address) override;

    QWebEngineView* view() const { return view_; }

private:
    QWebEngineProfile* profile_;
    QWebEngineView* view_;
};

// Why QtWebEngine would refuse to start for this user, or nothing when it can start: as root it
// needs its sandbox switched off.
std::optional<std::string> WebEngineSandboxProblem(unsigned effectiveUid,
                                                   const char* disableSandbox,
                                                   const char* chromiumFlags);

// Called by main before the application object exists: prints the problem to stderr and ends
// the process with status 1.
void CheckWebEngineSandbox();
