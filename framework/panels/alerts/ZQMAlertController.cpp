/*
 * Acts as a transparent window around one alert view and turns that view's dismissal into a
 * request to the host's presentation. The host is held by a guarded pointer, since it may be
 * destroyed while the alert is up.
 */
#include "ZQMAlertController.h"

#include "ui/ZQPresentation.h"

ZQMAlertController::ZQMAlertController(QWidget* preVC)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_preVC(preVC) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void ZQMAlertController::showWithMessage(const QString& message, const QStringList& titles,
                                         ZQMAlertView::TapBlock tapBlock) {
    m_alertView = ZQMAlertView::showAlertOn(this, message, titles, std::move(tapBlock));
    const QPointer<ZQMAlertController> weakSelf(this);
    // The alert view runs this after the tap block, which may already have ended the host or this
    // controller, so both are checked before use.
    m_alertView->setDismissBlock([weakSelf] {
        if (weakSelf && weakSelf->m_preVC)
            Presentation::dismissController(weakSelf->m_preVC, weakSelf);
    });
}
