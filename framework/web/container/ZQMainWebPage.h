#pragma once

#include "web/bridge/ZQWebPage.h"

#include <functional>

// The main container's page: a page's file input opens a file dialog.
class ZQMainWebPage : public ZQWebPage {
    Q_OBJECT
public:
    // Answers the chosen files, or none when the user cancels.
    using FileChooser =
        std::function<QStringList(FileSelectionMode mode, const QStringList& acceptedMimeTypes)>;

    using ZQWebPage::ZQWebPage;

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    FileChooser m_chooser;
};
