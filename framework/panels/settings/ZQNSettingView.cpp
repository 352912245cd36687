/*
 * Builds a two-level drop-down from rows that a data source describes. showAtRect fills the main
 * list; a click on one of its rows marks it, tells the delegate and then either dismisses the menu
 * or opens the side list, whose clicks report both indexes and dismiss. m_mainIndex and m_flagItem
 * carry the chosen row between these steps. Dismissal is one-way: the completion runs, then the
 * view is detached and scheduled for deletion.
 */
#include "ZQNSettingView.h"

#include "ZQNContainerView.h"
#include "ZQNCusControlItem.h"
#include "ZQSettingDataSource.h"
#include "ui/ZQControlHelpers.h"

#include <QMouseEvent>
#include <cmath>

namespace {

const QColor MenuBackground(19, 22, 26);
const QColor MenuBorder(204, 203, 203);
const QColor RowHover(255, 255, 255, 51);

// Frames in whole pixels: edges are rounded, so sizes from fractional figures
// keep their far edges.
QRect pixelRect(qreal x, qreal y, qreal width, qreal height) {
    const int left = qRound(x);
    const int top = qRound(y);
    // Taking the size from the rounded far edges makes stacked rows meet without gap or overlap:
    // with rows 30.5 high, one at y 8 covers 8 to 39 and the next starts at 39.
    return QRect(left, top, qMax(0, qRound(x + width) - left), qMax(0, qRound(y + height) - top));
}

} // namespace

ZQNSettingView::ZQNSettingView(QWidget* parent)
    : QWidget(parent) {
    setProperty("flipped", true);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The weak owner decides whether the raw interface pointer may still be used. Once the source
// object is destroyed the owner reads null, and callers fall back to no rows and zero sizes.
ZQSettingDataSource* ZQNSettingView::dataSource() const {
    return m_dataSourceOwner ? m_dataSource : nullptr;
}

ZQSettingDelegate* ZQNSettingView::delegate() const {
    return m_delegateOwner ? m_delegate : nullptr;
}

// Made hidden on first use, as a child of the overlay, so it is deleted with it and positioned in
// its coordinates.
ZQNContainerView* ZQNSettingView::mainMenu() {
    if (!m_mainMenu) {
        m_mainMenu = new ZQNContainerView(this);
        m_mainMenu->setBackgroundColor(MenuBackground);
        m_mainMenu->setBorder(1, MenuBorder);
        m_mainMenu->hide();
    }
    return m_mainMenu;
}

ZQNContainerView* ZQNSettingView::subMenu() {
    if (!m_subMenu) {
        m_subMenu = new ZQNContainerView(this);
        m_subMenu->setBackgroundColor(MenuBackground);
        m_subMenu->setBorder(1, MenuBorder);
        m_subMenu->hide();
    }
    return m_subMenu;
}

void ZQNSettingView::showAtRect(const QRectF& anchor, Completion completionBlock) {
    m_completionBlock = std::move(completionBlock);
    m_mainIndex = -1;
    ZQSettingDataSource* source = dataSource();
    const qint64 rows = source ? qMax<qint64>(0, source->settingNumberOfRows()) : 0;
    const qreal rowHeight = source ? source->settingHeightForMainRow() : 0;
    const qreal listWidth = source ? source->settingWidthForMainRow() : 0;

    ZQNContainerView* list = mainMenu();
    for (qint64 row = 0; row < rows; ++row) {
        auto* item = ZQNCusControlItem::zq_cusItemWithNormalImage(
            source->settingButtonImageAt(row), source->settingButtonTitleAt(row),
            Math::imageByName(QStringLiteral("setting_next_icon"), ZQBundle::framework()), RowHover);
        item->setParent(list);
        // Leaves 8 pixels above the first row; the 16 added to the list height leaves 8 below the
        // last. With rows 40 high, row 2 starts at 88 and a three-row list is 136 high.
        item->setGeometry(pixelRect(0, 8 + row * rowHeight, listWidth, rowHeight));
        item->setType(2);
        item->configUI();
        // Carries the row index to mainRowClick, which subtracts the same base.
        item->setTag(MainTagBase + row);
        item->setTarget(this, [this](ZQNCusControlItem* sender) { mainRowClick(sender); });
        const QString hover = source->hoverTitleForMainRowAt(row);
        if (!hover.isNull())
            item->setToolTip(hover);
        // setParent hides a widget, so the row has to be shown itself, not just the list.
        item->show();
        m_mainRows.append(item);
    }
    // Right edges line up: an anchor at x 500, 36 wide, puts a list 160 wide at 376, directly
    // under the anchor.
    list->setGeometry(pixelRect(anchor.x() + anchor.width() - listWidth, anchor.y() + anchor.height(),
                                listWidth, rows * rowHeight + 16));
    list->show();
}

void ZQNSettingView::mainRowClick(ZQNCusControlItem* item) {
    const qint64 index = item->tag() - MainTagBase;
    if (index == m_mainIndex)
        return;
    m_mainIndex = index;
    // Has to run before m_flagItem changes, because it deselects the row that pointer still names.
    closeSubMenu();
    m_flagItem = item;
    item->setSelected(true);
    if (ZQSettingDelegate* receiver = delegate())
        receiver->settingDidSelectAtRow(m_mainIndex);
    // Looked up after the delegate has run, so a source destroyed during that call is seen as
    // null.
    ZQSettingDataSource* source = dataSource();
    if (source && source->settingHideAfterClickAtRow(m_mainIndex)) {
        dissmiss();
        return;
    }
    // The row's position is relative to the main list, while the side list is placed in overlay
    // coordinates.
    openSubMenu(QRect(item->mapTo(this, QPoint(0, 0)), item->size()));
}

void ZQNSettingView::closeSubMenu() {
    if (m_flagItem)
        m_flagItem->setSelected(false);
    for (ZQNCusControlItem* item : std::as_const(m_subRows)) {
        item->hide();
        item->deleteLater();
    }
    m_subRows.clear();
    // Tests the member instead of calling subMenu(), which would create a list just to hide it.
    if (m_subMenu)
        m_subMenu->hide();
}

void ZQNSettingView::openSubMenu(const QRect& anchor) {
    ZQSettingDataSource* source = dataSource();
    const QStringList titles = source ? source->settingButtonSubTitlesAtRow(m_mainIndex) : QStringList();
    const qreal rowHeight = source ? source->settingHeightForSubRow() : 0;
    const qreal listWidth = source ? source->settingWidthForSubRowAtRow(m_mainIndex) : 0;
    const QPixmap icon = source ? source->settingButtonImageAt(m_mainIndex) : QPixmap();

    ZQNContainerView* list = subMenu();
    // The right edge reaches one pixel over the row's left edge. Starting 4 pixels higher cancels
    // the 4-pixel inset of the entries, so the first one is level with the clicked row.
    list->setGeometry(
        pixelRect(anchor.x() - listWidth + 1, anchor.y() - 4, listWidth, titles.size() * rowHeight + 8));
    for (qsizetype entry = 0; entry < titles.size(); ++entry) {
        auto* item =
            ZQNCusControlItem::zq_cusItemWithNormalImage(icon, titles.at(entry), QPixmap(), RowHover);
        item->setParent(list);
        item->setGeometry(pixelRect(0, 4 + entry * rowHeight, listWidth, rowHeight));
        item->setType(1);
        item->configUI();
        item->setTag(SubTagBase + entry);
        item->setTarget(this, [this](ZQNCusControlItem* sender) { subRowClick(sender); });
        item->show();
        m_subRows.append(item);
    }
    list->show();
    list->raise();
}

// Passes the entry index first and the main row second: tag 1003 under main row 2 arrives as 3, 2.
void ZQNSettingView::subRowClick(ZQNCusControlItem* item) {
    if (ZQSettingDelegate* receiver = delegate())
        receiver->settingDidSelectSubRow(item->tag() - SubTagBase, m_mainIndex);
    dissmiss();
}

void ZQNSettingView::dissmiss() {
    if (m_dismissed)
        return;
    // Set before the completion runs, so a completion that calls dissmiss() again returns at once.
    m_dismissed = true;
    if (m_completionBlock)
        m_completionBlock();
    hide();
    setParent(nullptr);
    // Deferred because the mouse or row handler that led here is still running on this object.
    deleteLater();
}

void ZQNSettingView::mousePressEvent(QMouseEvent* event) {
    // The lists swallow their own clicks: one that reaches the overlay fell
    // outside both.
    event->accept();
    dissmiss();
}

void ZQNSettingView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
