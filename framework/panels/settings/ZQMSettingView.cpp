/*
 * Builds the column of rows from a data source and, on a row's click, tells the delegate and opens
 * the side list the source supplies for that row. showAtPoint() reads the sizes and rebuilds the
 * rows; main clicks then go to mainRowClick() and side clicks to subRowClick(), with the index
 * carried in the button's "tag" property. Objects that may die during a callback are watched
 * through QPointer. The source has to be set before showAtPoint(), since without one the menu has
 * no rows.
 */
#include "ZQMSettingView.h"

#include "ZQMSettingButton.h"
#include "ZQMSettingMenu.h"
#include "ZQSettingDataSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQViewHelpers.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

const QColor RowBack(52, 52, 82);
const QColor SubRowBack(47, 47, 69);
const QColor HoverBack(82, 82, 99);
const QColor SelectedBack(99, 129, 250);
const int ArrowBand = 10;
const int SubPadding = 56;

void addSeparator(QWidget* list, qreal y, qreal width, const QColor& colour) {
    auto* line = new QWidget(list);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setGeometry(QRectF(0, y, width, 1).toRect());
}

} // namespace

ZQMSettingView::ZQMSettingView(QWidget* superView)
    : m_superV(superView) {
    m_menuView = new ZQMSettingMenu(superView);
    m_menuView->show();
}

ZQMSettingView::~ZQMSettingView() {
    // The menu may be dropped by its delegate inside one of its buttons'
    // clicks: the lists, and that button with them, go from the event loop.
    ZQ_Attach::removeFromSuperview(m_subMenuView);
    ZQ_Attach::removeFromSuperview(m_menuView);
}

ZQSettingDataSource* ZQMSettingView::dataSource() const {
    // The raw interface pointer cannot tell that its object has died; the QPointer set from the
    // same object can, so it decides whether the raw one may be used.
    return m_dataSourceOwner ? m_dataSource : nullptr;
}

ZQSettingDelegate* ZQMSettingView::delegete() const {
    return m_delegeteOwner ? m_delegete : nullptr;
}

void ZQMSettingView::showAtPoint(const QPointF& point) {
    m_locatePoint = point;
    if (ZQSettingDataSource* source = dataSource()) {
        m_menuCellHeight = source->settingHeightForMainRow();
        m_menuWidth = source->settingWidthForMainRow();
        // A data source without sizes keeps the menu's own.
        if (m_menuCellHeight <= 0)
            m_menuCellHeight = 121;
        if (m_menuWidth <= 0)
            m_menuWidth = 120;
    }
    // The rows are about to be replaced, so no row counts as chosen and the first click on any of
    // them is handled as a change.
    m_selectedMenuIndex = -1;
    buildMainMenu();
}

void ZQMSettingView::buildMainMenu() {
    if (!m_menuView) {
        m_menuView = new ZQMSettingMenu(m_superV);
        m_menuView->show();
    }
    // Showing again rebuilds the list.
    ZQ_Attach::removeAllSubviews(m_menuView);
    ZQSettingDataSource* source = dataSource();
    const qint64 rows = source ? source->settingNumberOfRows() : 0;
    // Rows, the arrow band and a 1 pixel separator between neighbours: three rows of 32 give 96 +
    // 10 + 2 = 108. No rows give 0.
    const qreal height = rows > 0 ? rows * m_menuCellHeight + ArrowBand + (rows - 1) : 0;

    auto* arrow = new QLabel(m_menuView);
    arrow->setScaledContents(true);
    arrow->setPixmap(Math::imageByName(QStringLiteral("settingArrow"), ZQBundle::framework()));
    arrow->setGeometry(52, 0, 16, 10);

    for (qint64 i = 0; i < rows; ++i) {
        // Each step is a row plus its separator, so rows of 32 start at 10, 43 and 76.
        const qreal y = ArrowBand + i * (m_menuCellHeight + 1);
        // Configured before it joins the list, which shows its state's colours.
        auto* button = new ZQMSettingButton(QRectF(0, y, m_menuWidth, m_menuCellHeight).toRect(), nullptr);
        button->setProperty("tag", int(MainTagBase + i));
        button->setTitle(source->settingButtonTitleAt(i));
        button->setImage(source->settingButtonImageAt(i));
        button->setBackgroundNormalColor(RowBack);
        button->setBackgroundHoverColor(HoverBack);
        button->setBackgroundSelectedColor(SelectedBack);
        button->setParent(m_menuView);
        connect(button, &QAbstractButton::clicked, this, [this, button] { mainRowClick(button); });
        if (i + 1 < rows)
            addSeparator(m_menuView, y + m_menuCellHeight, m_menuWidth, m_seperaterColor);
    }

    // The anchor is the middle of the top edge: x 200 with a width of 180 spans 110 to 290.
    m_menuFrame = QRectF(m_locatePoint.x() - m_menuWidth / 2, m_locatePoint.y(), m_menuWidth, height);
    m_menuView->setGeometry(m_menuFrame.toRect());
    // Widgets added to a parent that is already visible stay hidden until they are shown
    // explicitly.
    for (QWidget* child : m_menuView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();

    auto* fade = new QGraphicsOpacityEffect(m_menuView);
    fade->setOpacity(0);
    // The widget owns its effect and deletes the previous one here. The animation is a child of
    // the effect, so showing again during a fade drops the old animation too.
    m_menuView->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(FadeInMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZQMSettingView::mainRowClick(ZQMSettingButton* button) {
    // The data source and the delegate may drop the menu from inside their
    // answers; nothing of it is touched after that.
    const QPointer<ZQMSettingView> self(this);
    const qint64 index = button->property("tag").toInt() - MainTagBase;
    // Closing does not stop the click: the delegate still hears of the row.
    ZQSettingDataSource* source = dataSource();
    if (source && source->settingHideAfterClickAtRow(index)) {
        if (!self)
            return;
        hideSelf();
    }
    if (!self)
        return;

    // Another click on the chosen row neither calls the delegate nor rebuilds the side list.
    if (index != m_selectedMenuIndex) {
        button->setButtonState(ZQMSettingButton::Selected);
        // The state is set directly because a selected button ignores the pointer leaving it. The
        // pointer is null once an earlier button has been destroyed.
        if (m_selBtn)
            m_selBtn->setButtonState(ZQMSettingButton::Normal);
        m_selBtn = button;
        removeSubMenu();
        // The new index is stored before the delegate is called, so a delegate that asks for the
        // selected row gets this one.
        m_selectedMenuIndex = index;
        if (ZQSettingDelegate* delegate = delegete())
            delegate->settingDidSelectAtRow(index);
        if (!self)
            return;

        // Fetched again because the delegate may have destroyed or replaced the source during its
        // call.
        source = dataSource();
        if (!source || !m_superV)
            return;
        const QStringList titles = source->settingButtonSubTitlesAtRow(index);
        if (!self)
            return;
        QString longest;
        for (const QString& title : titles) {
            // Length is counted in characters, and the strict comparison keeps the first of
            // equally long titles. Only that title is measured, so a shorter one with wider
            // letters does not widen the list.
            if (title.length() > longest.length())
                longest = title;
        }
        m_subMenuWidth = QFontMetricsF(ZQFont::system(16)).horizontalAdvance(longest) + SubPadding;
        const qint64 count = titles.size();
        // A row without side titles stays selected but opens no list.
        if (count <= 0)
            return;
        const qreal height = count * m_subMenuCellHeight + (count - 1);
        const QPoint corner = button->mapTo(m_superV, QPoint(0, 0));
        // The side list ends where the row begins and shares its top: a row at x 300 and a list
        // 120 wide put the list at x 180. Three entries of 62 make it 188 high.
        m_subMenuFrame = QRectF(corner.x() - m_subMenuWidth, corner.y(), m_subMenuWidth, height);
        m_subMenuView = new ZQMSettingMenu(m_superV);
        m_subMenuView->setGeometry(m_subMenuFrame.toRect());
        for (qint64 j = 0; j < count; ++j) {
            const qreal y = j * (m_subMenuCellHeight + 1);
            auto* entry =
                new ZQMSettingButton(QRectF(0, y, m_subMenuWidth, m_subMenuCellHeight).toRect(), nullptr);
            entry->setProperty("tag", int(SubTagBase + j));
            entry->setTitle(titles.at(j));
            entry->setBackgroundNormalColor(SubRowBack);
            entry->setBackgroundHoverColor(HoverBack);
            entry->setBackgroundSelectedColor(SelectedBack);
            entry->setParent(m_subMenuView);
            entry->show();
            connect(entry, &QAbstractButton::clicked, this, [this, entry] { subRowClick(entry); });
            if (j + 1 < count)
                addSeparator(m_subMenuView, y + m_subMenuCellHeight, m_subMenuWidth, m_seperaterColor);
        }
        m_subMenuView->show();
        m_subMenuView->raise();
    }
}

void ZQMSettingView::subRowClick(ZQMSettingButton* button) {
    const QPointer<ZQMSettingView> self(this);
    const qint64 subRow = button->property("tag").toInt() - SubTagBase;
    // The delegate hears of the choice before the menu closes, and it may destroy this object,
    // hence the check afterwards.
    if (ZQSettingDelegate* delegate = delegete())
        delegate->settingDidSelectSubRow(subRow, m_selectedMenuIndex);
    if (self)
        hideSelf();
}

void ZQMSettingView::removeSubMenu() {
    ZQ_Attach::removeFromSuperview(m_subMenuView);
    // Cleared at once, so a list still waiting for its destruction is not taken for an open one.
    m_subMenuView = nullptr;
}

void ZQMSettingView::hideSelf() {
    ZQ_Attach::removeFromSuperview(m_menuView);
    // With the pointer null, the next showAtPoint() makes a new menu widget.
    m_menuView = nullptr;
    // The side list lives in the host and goes with it.
    if (m_superV) {
        QWidget* host = m_superV;
        // A host without a parent, such as a top-level window, has no superview to leave and stays
        // as it is.
        if (host->parentWidget())
            ZQ_Attach::removeFromSuperview(host);
    }
}
