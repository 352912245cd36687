/*
 * Builds a selector with a hidden scroll list under it, one row per user, and keeps m_open, the
 * arrow, the list's visibility and the view's height in step. A click on the selector toggles the
 * list; a click on a row copies its title and id into the selector, closes the list and then tells
 * the owner through m_selBlock. The selector's uid is the only record of the pick, and selUser
 * looks it up in m_feeds.
 */
#include "ZQMFeedView.h"

#include "ZQMCusTitleView.h"
#include "ZQMHelpPalette.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <QScrollArea>

using namespace ZQMHelpPalette;

// Both frames start at y = 256, where the problem list ends in ZQMHelpView. Closed, the height 97
// is the selector's top 59 plus its height 38. Open, 270 leaves room for the list from 97 to 252;
// the view has to grow because children are clipped to it.
const QRect ZQMFeedView::OpenFrame(0, 256, 300, 270);
const QRect ZQMFeedView::ClosedFrame(0, 256, 300, 97);

namespace {

QString rowTitle(const ZQRoomUser& user) {
    switch (user.role) {
    case 1:
        return user.username + QStringLiteral("(t)");
    case 2:
        return user.username + QStringLiteral("(s)");
    default:
        return user.username;
    }
}

} // namespace

ZQMFeedView::ZQMFeedView(const QList<ZQRoomUser>& feeds, QWidget* parent)
    : ZQMHelpContentView(parent)
    , m_feeds(feeds) {
    resize(300, height());
    sectionTitle(QStringLiteral("选择你要反馈谁的问题"), QRect(20, 20, 200, 25), this);

    // Created without a parent so that the later setParent shows the stored colours; setParent
    // also leaves the widget hidden, hence the show().
    m_selView = new ZQMCusTitleView(QRect(20, 59, 260, 38), nullptr);
    m_selView->setNormalBackColor(Hover);
    m_selView->setSelBackColor(Selected);
    m_selView->setNormalCornerRadius(4);
    m_selView->setLeftSpace(20);
    m_selView->setTitleString(QStringLiteral("请选择"));
    m_selView->setParent(this);
    m_selView->show();
    connect(m_selView, &QAbstractButton::clicked, this, &ZQMFeedView::selectorClick);
    m_arrView = new QLabel(m_selView);
    m_arrView->setScaledContents(true);
    m_arrView->setGeometry(230, 14, 16, 11);
    showArrow(QStringLiteral("arrow_open"));

    // The list opens under the selector rather than over it, so that the
    // selector stays there to close it, also when the list is empty.
    m_scrollView = new QScrollArea(this);
    // QRect::bottom() is top + height - 1, here 96, so the list starts at 97.
    m_scrollView->setGeometry(0, m_selView->geometry().bottom() + 1, 300, 155);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackground(m_scrollView->viewport(), Dark);
    m_feedContentView = new ZQMHelpContentView;
    // Five users need 160 px, more than the 155 visible, so the list scrolls from there on.
    m_feedContentView->resize(300, 32 * int(feeds.size()));
    setBackground(m_feedContentView, Dark);
    for (int i = 0; i < feeds.size(); ++i) {
        auto* row = new ZQMCusTitleView(QRect(20, 32 * i, 260, 32), nullptr);
        row->setLeftSpace(10);
        row->setTitleFont(ZQFont::system(16));
        row->setNormalBackColor(Row);
        row->setHoverBackColor(Hover);
        row->setTitleString(rowTitle(feeds.at(i)));
        row->setUid(feeds.at(i).userid);
        row->setParent(m_feedContentView);
        row->show();
        connect(row, &QAbstractButton::clicked, this, [this, row] { rowClick(row); });
        m_rows.append(row);
    }
    m_scrollView->setWidget(m_feedContentView);
    // Invisible until the selector opens the list.
    m_scrollView->hide();
}

std::optional<ZQRoomUser> ZQMFeedView::selUser() const {
    for (const ZQRoomUser& user : m_feeds) {
        // The selector's uid is 0 until a row is picked.
        if (user.userid == m_selView->uid())
            return user;
    }
    return std::nullopt;
}

void ZQMFeedView::showArrow(const QString& name) {
    m_arrowName = name;
    m_arrView->setPixmap(Math::imageByName(name, ZQBundle::framework()));
}

void ZQMFeedView::selectorClick() {
    m_open = !m_open;
    if (m_open) {
        showArrow(QStringLiteral("arrow_close"));
        m_scrollView->show();
        m_scrollView->raise();
        setGeometry(OpenFrame);
    } else {
        showArrow(QStringLiteral("arrow_open"));
        m_scrollView->hide();
        setGeometry(ClosedFrame);
    }
}

void ZQMFeedView::rowClick(ZQMCusTitleView* row) {
    // From the first pick on the selector keeps the selected colour, since mouse events leave a
    // selected row alone.
    m_selView->setSelected(true);
    showArrow(QStringLiteral("arrow_open"));
    m_scrollView->hide();
    m_selView->setTitleString(row->titleString());
    m_selView->setUid(row->uid());
    setGeometry(ClosedFrame);
    m_open = false;
    // Runs last, so that selUser() already gives the new user.
    if (m_selBlock)
        m_selBlock();
}
