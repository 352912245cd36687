/*
 * Shows one list row from stored images, title and colours, and reports a press through a
 * callback. The setters only store values; configUI() fills in missing colours, creates the labels
 * the type needs and places them, and later resizes place them again. Hover, selection and reset
 * then change just the background and the icon. Selection wins: while it lasts, the pointer and
 * resetStatus() change nothing.
 */
#include "ZQNCusControlItem.h"

#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int ItemInset = 14;
constexpr int ItemIconSize = 16;
constexpr int TitleGap = 8;
const QSize AccessorySize(8, 14);

} // namespace

ZQNCusControlItem::ZQNCusControlItem(QWidget* parent)
    : ZQLayerView(parent) {}

ZQNCusControlItem* ZQNCusControlItem::zq_cusItemWithNormalImage(const QPixmap& normalImg,
                                                                const QString& normalTitle,
                                                                const QPixmap& accessssoryImage,
                                                                const QColor& hoverColor) {
    auto* item = new ZQNCusControlItem;
    item->m_normalImg = normalImg;
    item->m_normalTitle = normalTitle;
    item->m_accImg = accessssoryImage;
    item->m_hoverColor = hoverColor;
    return item;
}

void ZQNCusControlItem::setTarget(QObject* target, Action action) {
    m_target = target;
    m_action = std::move(action);
}

void ZQNCusControlItem::configUI() {
    // Only colours that were not set get a default, so the owner's choices made before this call
    // stand. The hover default is white at alpha 0.2 * 255 = 51.
    if (!m_norColor.isValid())
        m_norColor = Qt::transparent;
    if (!m_selColor.isValid())
        m_selColor = QColor(59, 130, 255);
    if (!m_hoverColor.isValid())
        m_hoverColor = QColor(255, 255, 255, qRound(0.2 * 255));
    setBackgroundColor(m_norColor);

    m_titleLabel = Math::labelWithString(m_normalTitle, this);
    Math::zq_setFontSize(m_titleLabel, 13);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(palette);
    if (m_type != 0) {
        m_norImgView = new QLabel(this);
        m_norImgView->setScaledContents(true);
        m_norImgView->setPixmap(m_normalImg);
    }
    if (m_type != 0 && m_type != 1) {
        m_accImgView = new QLabel(this);
        m_accImgView->setScaledContents(true);
        m_accImgView->setPixmap(m_accImg);
    }
    layoutRow();
}

void ZQNCusControlItem::layoutRow() {
    // A resize can arrive before configUI() has made the labels; configUI() does the layout itself
    // at its end.
    if (!m_titleLabel)
        return;
    const int middle = height() / 2;
    int titleLeft = ItemInset;
    if (m_norImgView) {
        m_norImgView->setGeometry(ItemInset, middle - ItemIconSize / 2, ItemIconSize, ItemIconSize);
        titleLeft = ItemInset + ItemIconSize + TitleGap;
    }
    int titleRight = width();
    if (m_accImgView) {
        m_accImgView->setGeometry(width() - ItemInset - AccessorySize.width(),
                                  middle - AccessorySize.height() / 2, AccessorySize.width(),
                                  AccessorySize.height());
        titleRight = m_accImgView->x();
    }
    // The title takes its natural width, cut to the space left. In a row 180 wide with icon and
    // accessory it starts at 14 + 16 + 8 = 38 and must end by 180 - 14 - 8 = 158, so it gets at
    // most 120. In a very narrow row the width stops at 0 instead of turning negative.
    const QSize title = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(titleLeft, middle - title.height() / 2,
                              qMax(0, qMin(title.width(), titleRight - titleLeft)), title.height());
}

void ZQNCusControlItem::resizeEvent(QResizeEvent*) {
    layoutRow();
}

void ZQNCusControlItem::setSelected(bool selected) {
    m_selected = selected;
    if (selected) {
        // Without a selected icon the normal one stays.
        if (!m_selImg.isNull() && m_norImgView)
            m_norImgView->setPixmap(m_selImg);
        // The selected colour can still be unset before configUI(); the background is then left
        // alone.
        if (!m_selColor.isValid())
            return;
        setBackgroundColor(m_selColor);
        return;
    }
    if (m_norImgView)
        m_norImgView->setPixmap(m_normalImg);
    setBackgroundColor(m_norColor);
}

void ZQNCusControlItem::resetStatus() {
    if (m_selected)
        return;
    if (m_norImgView)
        m_norImgView->setPixmap(m_normalImg);
    setBackgroundColor(m_norColor);
}

void ZQNCusControlItem::enterEvent(QEnterEvent*) {
    if (!m_selected)
        setBackgroundColor(m_hoverColor);
}

void ZQNCusControlItem::leaveEvent(QEvent*) {
    if (!m_selected)
        setBackgroundColor(m_norColor);
}

void ZQNCusControlItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The target is not passed to the action; it only has to be alive, so a callback bound to a
    // destroyed owner does not run.
    if (m_target && m_action)
        m_action(this);
}

void ZQNCusControlItem::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
