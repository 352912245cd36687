/*
 * Keeps a fixed-size clock icon and a white time label side by side around the view's middle line,
 * whatever its height.
 */
#include "ZQMRecordTimeView.h"

#include "ui/ZQControlHelpers.h"

#include <QLabel>

ZQMRecordTimeView::ZQMRecordTimeView(QWidget* parent)
    : QWidget(parent) {
    m_iconView = new QLabel(this);
    m_iconView->setScaledContents(true);
    m_iconView->setPixmap(Math::imageByName(QStringLiteral("img_classroom_clock"), ZQBundle::framework()));
    m_timeLabel = Math::labelWithString(QString(), this);
    Math::zq_setFontSize(m_timeLabel, 16);
    QPalette palette = m_timeLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_timeLabel->setPalette(palette);
}

void ZQMRecordTimeView::setRecordTime(const QString& text) {
    Math::zq_setLableString(m_timeLabel, text);
}

void ZQMRecordTimeView::resizeEvent(QResizeEvent*) {
    const int middle = height() / 2;
    m_iconView->setGeometry(0, middle - 10, 20, 20);
    // In a view 46 high the icon starts at 13 and the label, set 2 pixels lower, at 14.
    m_timeLabel->setGeometry(20 + 6, middle + 2 - 11, 75, 22);
}
