/*
 * Shows one of two stored looks on a picture label with a title label over it. The picture and
 * colour setters only store their values; setSelected brings them to the screen and must be called
 * again after they change. Both labels let mouse events through, so a press anywhere reaches the
 * button itself.
 */
#include "ZQNCardSelSwitch.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>

ZQNCardSelSwitch::ZQNCardSelSwitch(QWidget* parent)
    : QWidget(parent)
    , m_backImgView(new QLabel(this))
    , m_titleLabel(Math::labelWithString(QString(), this)) {
    m_backImgView->setAlignment(Qt::AlignCenter);
    m_backImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    Math::zq_setFontSize(m_titleLabel, TitleFontSize);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQNCardSelSwitch::setSelected(bool selected) {
    m_selected = selected;
    const QColor titleColor = selected ? m_selTitleColor : m_norTitleColor;
    // A look without a colour keeps the title's present one.
    if (titleColor.isValid())
        PanelText::setColor(m_titleLabel, titleColor);
    showBackImage(selected ? m_selBackImage : m_norBackImage);
}

void ZQNCardSelSwitch::setZqTitle(const QString& title) {
    m_zqTitle = title;
    m_titleLabel->setText(title);
}

void ZQNCardSelSwitch::showBackImage(const QPixmap& image) {
    // The unscaled picture is kept so that each resize scales from the original and not from a
    // shrunken copy. On a 36 × 32 button a 24 × 24 picture stays as it is, while a 48 × 32 one is
    // scaled. An empty button size skips the scaling.
    m_backImage = image;
    // A picture larger than the button shrinks to fit; a smaller one keeps its size.
    const QSize bounds = size();
    const bool shrink = !image.isNull() &&
                        (image.width() > bounds.width() || image.height() > bounds.height()) &&
                        !bounds.isEmpty();
    m_backImgView->setPixmap(shrink ? Math::scaledImage(image, bounds, this) : image);
}

void ZQNCardSelSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Sent last, so nothing here touches the button after a slot has closed the chooser.
    emit clicked();
}

void ZQNCardSelSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backImgView->setGeometry(rect());
    m_titleLabel->setGeometry(rect());
    showBackImage(m_backImage);
}
