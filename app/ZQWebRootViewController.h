#pragma once

#include "ZQCrashCollectionPlace.h"
#include "web/desktop/ZQMMacWebViewController.h"

class ZQCrashLogUpload;

// The window's content: the student top container on the start page. Its
// view load opens the browser's developer tools detached from the window and
// from then on, at every login, has the reports of a crashed run zipped and
// uploaded. A content that is replaced takes its upload with it; the next
// content starts over at the next login.
class ZQWebRootViewController : public ZQMMacWebViewController {
    Q_OBJECT
public:
    ZQWebRootViewController(const QString& rootUrl, const ZQMainWebContext& context,
                            const ZQMacWebContext& desktop, const ZQCrashCollectionPlace& crashCollection,
                            QWebEngineProfile* profile = nullptr, QWidget* parent = nullptr);

    ZQCrashLogUpload& crashLogUpload() const { return *m_crashLogUpload; }

protected:
    void viewDidLoad() override;

private:
    ZQCrashLogUpload* m_crashLogUpload;
};
