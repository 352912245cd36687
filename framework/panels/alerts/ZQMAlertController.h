#pragma once

#include "ZQMAlertView.h"

#include <QPointer>
#include <QWidget>

// The controller the host presents for a classroom alert: a borderless,
// transparent window over the host that holds the alert view. Pressing a
// button of the alert asks the host to dismiss the controller.
class ZQMAlertController : public QWidget {
    Q_OBJECT

public:
    explicit ZQMAlertController(QWidget* preVC);

    QWidget* preVC() const { return m_preVC; }
    ZQMAlertView* alertView() const { return m_alertView; }

    void showWithMessage(const QString& message, const QStringList& titles, ZQMAlertView::TapBlock tapBlock);

private:
    QPointer<QWidget> m_preVC;
    QPointer<ZQMAlertView> m_alertView;
};
