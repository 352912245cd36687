#pragma once

#include "ZQMHelpContentView.h"
#include "classroom/room/ZQRoomUser.h"

#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class ZQMCusTitleView;

// The help form's "whose problem" drop-down: a selector that opens a list of
// the room's users under it; picking one copies it into the selector and
// closes the list. The view grows while open and shrinks again when closed.
class ZQMFeedView : public ZQMHelpContentView {
    Q_OBJECT

public:
    static const QRect OpenFrame;
    static const QRect ClosedFrame;

    explicit ZQMFeedView(const QList<ZQRoomUser>& feeds, QWidget* parent = nullptr);

    void setSelBlock(std::function<void()> block) { m_selBlock = std::move(block); }
    // The user whose id the selector holds, if any.
    std::optional<ZQRoomUser> selUser() const;
    bool isOpen() const { return m_open; }

    ZQMCusTitleView* selView() const { return m_selView; }
    QLabel* arrView() const { return m_arrView; }
    QScrollArea* rowsView() const { return m_scrollView; }
    QList<ZQMCusTitleView*> rows() const { return m_rows; }
    QString arrowName() const { return m_arrowName; }

private:
    void selectorClick();
    void rowClick(ZQMCusTitleView* row);
    void showArrow(const QString& name);

    QList<ZQRoomUser> m_feeds;
    bool m_open = false;
    ZQMCusTitleView* m_selView;
    QLabel* m_arrView;
    QScrollArea* m_scrollView;
    ZQMHelpContentView* m_feedContentView;
    QList<ZQMCusTitleView*> m_rows;
    QString m_arrowName;
    std::function<void()> m_selBlock;
};
