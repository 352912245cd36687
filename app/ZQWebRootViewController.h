#pragma once

#include "web/desktop/ZQMMacWebViewController.h"

// The window's content: the student top container on the start page. Its
// view load opens the browser's developer tools detached from the window.
class ZQWebRootViewController : public ZQMMacWebViewController {
    Q_OBJECT
public:
    ZQWebRootViewController(const QString& rootUrl, const ZQMainWebContext& context,
                            const ZQMacWebContext& desktop, QWebEngineProfile* profile = nullptr,
                            QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
