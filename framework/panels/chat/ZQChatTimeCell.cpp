/*
 * Fills a chat row with one small grey label: configModel hands it the model's showTime text, and
 * resizeEvent stretches it over the whole row so that its alignment centres the time.
 */
#include "ZQChatTimeCell.h"

#include "ZQChatTimeModel.h"
#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>

ZQChatTimeCell::ZQChatTimeCell(const QString& identifier, QWidget* parent)
    : ZQChatBaseCell(identifier, parent)
    , m_timeLabel(Math::labelWithString(QString(), this)) {
    Math::zq_setFontSize(m_timeLabel, 12);
    PanelText::setColor(m_timeLabel, ZQColor::colorWithRGB(180, 184, 189));
    m_timeLabel->setAlignment(Qt::AlignCenter);
}

// A model of another type leaves the label's text as it was.
void ZQChatTimeCell::configModel(const ZQChatModelProtocol& model, quint64 ownUserId) {
    Q_UNUSED(ownUserId)
    if (const auto* time = dynamic_cast<const ZQChatTimeModel*>(&model))
        m_timeLabel->setText(time->showTime());
}

void ZQChatTimeCell::resizeEvent(QResizeEvent* event) {
    ZQChatBaseCell::resizeEvent(event);
    m_timeLabel->setGeometry(rect());
}
