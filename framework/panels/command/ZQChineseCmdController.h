#pragma once

#include "ZQChineseCmdDelegate.h"
#include "classroom/room/ZQRoomUser.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ZQChatContentView;
class ZQChineseCmdItem;
class ZQRoleSource;
class QLabel;
class QPushButton;

// The teacher's command panel: a title bar with a close button, a row of
// recipients ("All" first, then the students) and the nine classroom
// commands. A command goes to the delegate with the chosen recipient and the
// panel closes. The panel is a borderless, transparent window that its host
// presents as a modal window over itself; the panel's content sits in its
// middle.
class ZQChineseCmdController : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 910;
    static constexpr int PanelHeight = 416;
    static constexpr int BarHeight = 32;
    static constexpr int FirstUserTag = 777;
    static constexpr int CmdTagBase = 888;

    // Texts come from the chat table of the user's role.
    ZQChineseCmdController(const QList<ZQRoomUser>& students, const ZQRoleSource& role);

    // "All" (user id 0) followed by the students handed in.
    QList<ZQRoomUser> students() const { return m_students; }

    QWidget* preVC() const { return m_preVC; }
    void setPreVC(QWidget* preVC) { m_preVC = preVC; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setCmdDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_cmdDelegate = delegate;
    }
    ZQChineseCmdDelegate* cmdDelegate() const { return m_delegateOwner ? m_cmdDelegate : nullptr; }

    QWidget* contentView() const { return m_contentView; }
    QPushButton* closeButton() const { return m_closeButton; }
    ZQChineseCmdItem* currentUserItem() const { return m_currentUserItem; }
    QList<ZQChineseCmdItem*> userItems() const { return m_userItems; }
    // In the order they are made, commands 1 to 9.
    QList<ZQChineseCmdItem*> cmdItems() const { return m_cmdItems; }

    void selectUserItem(ZQChineseCmdItem* item);
    void selectCmd(ZQChineseCmdItem* item);
    // Closes the panel through its host.
    void cancleBtnClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void addTitleBar();
    void addUserItems();
    void addCmdItems();

    const ZQRoleSource& m_role;
    QList<ZQRoomUser> m_students;
    QPointer<QWidget> m_preVC;
    QPointer<QObject> m_delegateOwner;
    ZQChineseCmdDelegate* m_cmdDelegate = nullptr;

    QWidget* m_contentView = nullptr;
    ZQChatContentView* m_titleBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPointer<ZQChineseCmdItem> m_currentUserItem;
    QList<ZQChineseCmdItem*> m_userItems;
    QList<ZQChineseCmdItem*> m_cmdItems;
};
