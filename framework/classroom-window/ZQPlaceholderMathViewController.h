#pragma once

#include "ZQMathViewController.h"

#include <QWidget>

class QLabel;
class ZQRoleSource;

// The native classroom window as the program shows it: a plain view naming
// the classroom, whose close is the user leaving the class. No class runs in
// it, so a close request leaves at once.
class ZQPlaceholderMathViewController : public QWidget, public ZQMathViewController {
    Q_OBJECT
public:
    // The role picks the string table of its title.
    ZQPlaceholderMathViewController(const QString& rootUrl, const ZQRoleSource& role,
                                    QWidget* parent = nullptr);

    QString rootUrl() const override { return m_rootUrl; }
    QString classroomId() const override { return m_classroomId; }
    void setZqContentSize(const QSize& size) override;
    void setDismissBlock(DismissBlock block) override { m_dismiss = std::move(block); }
    void setDownloadBlock(DownloadBlock block) override { m_download = std::move(block); }
    bool isCloseAllowed() override;
    void userExit() override;
    void addHttpServerScript(bool add) override { m_httpServerScript = add; }
    QWidget* widget() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_rootUrl;
    QString m_classroomId;
    DismissBlock m_dismiss;
    DownloadBlock m_download;
    bool m_httpServerScript = false;
    bool m_exited = false;
};
