/*
 * Lets a page's file input pick files, through the chooser set on the page or else a native
 * dialog.
 */
#include "ZQMainWebPage.h"

#include <QFileDialog>
#include <QWebEngineView>

QStringList ZQMainWebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                       const QStringList& acceptedMimeTypes) {
    Q_UNUSED(oldFiles)
    if (m_chooser)
        return m_chooser(mode, acceptedMimeTypes);
    QWidget* parent = QWebEngineView::forPage(this);
    if (mode == FileSelectOpenMultiple)
        return QFileDialog::getOpenFileNames(parent);
    const QString file = QFileDialog::getOpenFileName(parent);
    // Cancelling gives an empty name, which must become an empty list.
    return file.isEmpty() ? QStringList() : QStringList{file};
}
