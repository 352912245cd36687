/*
 * Covers a view with an animated picture while something loads. showLoadingAtView makes the
 * overlay a child of the view, follows its resizes through an event filter and calls startLoading,
 * which makes a new movie for the label that gifView creates on first use. hideLoading detaches
 * the overlay but keeps the label and the movie.
 */
#include "ZQMPPTLoading.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMovie>

ZQMPPTLoading::ZQMPPTLoading(const ZQRoleSource& role, QWidget* view)
    : m_role(role)
    , m_radio(view ? view->width() / BaseWidth : 0) {
    setBackgroundColor(QColor(69, 79, 90));
}

QLabel* ZQMPPTLoading::gifView() {
    if (!m_gifView) {
        m_gifView = new QLabel(this);
        m_gifView->setScaledContents(true);
        // The overlay may have its size before the label exists, so the label is placed here;
        // resizeEvent ignores its argument, so null will do.
        resizeEvent(nullptr);
    }
    return m_gifView;
}

void ZQMPPTLoading::showLoadingAtView(QWidget* view) {
    if (!view)
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(view);
    view->installEventFilter(this);
    setGeometry(view->rect());
    show();
    raise();
    startLoading();
}

void ZQMPPTLoading::startLoading() {
    const QString name = ZQLocalize::localizeCommon(m_role, QStringLiteral("NetworkError_Gif_Name"));
    const QString path = ZQBundle::framework() + QLatin1Char('/') + name;
    QLabel* view = gifView();
    delete m_movie;
    m_movie = nullptr;
    // An empty name would leave only the folder's path, so it is ruled out too; the label then
    // shows nothing.
    if (name.isEmpty() || !QFile::exists(path)) {
        view->clear();
        return;
    }
    m_movie = new QMovie(path, QByteArray(), this);
    view->setMovie(m_movie);
    m_movie->start();
}

void ZQMPPTLoading::hideLoading() {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    setParent(nullptr);
}

bool ZQMPPTLoading::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return ZQLayerView::eventFilter(watched, event);
}

void ZQMPPTLoading::resizeEvent(QResizeEvent*) {
    if (!m_gifView)
        return;
    // A factor of 0.5 gives a 100 × 100 picture, a factor of 0 an empty one.
    const QSizeF size(200 * m_radio, 200 * m_radio);
    m_gifView->setGeometry(
        QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size).toRect());
}
