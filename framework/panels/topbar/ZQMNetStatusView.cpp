/*
 * Shows one picture per signal level in a label stretched over the whole view, choosing the
 * picture by putting the level into its name.
 */
#include "ZQMNetStatusView.h"

#include "ui/ZQControlHelpers.h"

#include <QLabel>

ZQMNetStatusView::ZQMNetStatusView(QWidget* parent)
    : QWidget(parent) {
    m_imageView = new QLabel(this);
    m_imageView->setScaledContents(true);
}

void ZQMNetStatusView::setNetStatus(qint64 level) {
    m_imageView->setPixmap(
        Math::imageByName(QStringLiteral("img_classroom_netStatus_%1").arg(level), ZQBundle::framework()));
}

void ZQMNetStatusView::resizeEvent(QResizeEvent*) {
    m_imageView->setGeometry(rect());
}
