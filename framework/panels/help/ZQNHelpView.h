#pragma once

#include "ZQHelpViewProtocol.h"
#include "ZQNHelperProtocol.h"
#include "platform/threading/ZQTimerSource.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class ZQClassroomContext;
class ZQNContainerView;
class ZQNCusControlItem;
class ZQNHelpChooseControl;
class ZQNTextView;
class ZQNTitleControlItem;
class ZQUserManager;

// The help request form: a transparent overlay over the classroom view with
// the visible panel hanging under the help button. The user ticks problem
// types, picks whose problem it is and may add details; submitting builds the
// ticket for the helper (the classroom window), which sends it. Clicks on the
// submit button that come quicker than 0.3 s apart make one ticket, sent
// 0.3 s after the last; when the panel is dismissed in between, the pending
// ticket is sent at once and the panel goes. A press outside the panel
// dismisses it.
class ZQNHelpView : public QWidget, public ZQHelpViewProtocol {
    Q_OBJECT
public:
    static constexpr QSize PanelSize{260, 420};
    static constexpr int MaxDetailsLength = 400;
    static constexpr int SubmitDelayMs = 300;
    static constexpr int FirstProblemTag = 100;
    static constexpr int FirstUserTag = 200;

    ZQNHelpView(const ZQUserManager& user, const ZQClassroomContext& context, QWidget* parent = nullptr,
                ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQNHelpView() override;

    bool isFlipped() const { return true; }

    // The helper must be a QObject too; it is held weakly.
    template <class Helper> void setHelper(Helper* helper) {
        m_helperOwner = helper;
        m_helper = helper;
    }
    ZQNHelperProtocol* helper() const { return m_helperOwner ? m_helper : nullptr; }

    void showAtRect(const QRectF& anchor, std::function<void()> completionBlock) override;
    void loadProblem(const QList<ZQMHelpProsModel>& problems) override;
    void dismiss() override;

    ZQNContainerView* contentView() const { return m_contentView; }
    QScrollArea* problemScrollView() const { return m_tmpSC; }
    ZQNHelpChooseControl* chooseView() const { return m_chooseView; }
    ZQNContainerView* userView() const { return m_userView; }
    QScrollArea* userScrollView() const { return m_userScrollView; }
    ZQNTextView* detailTxtView() const { return m_detailTxtView; }
    ZQNTitleControlItem* commitBtn() const { return m_commitBtn; }
    QList<ZQMHelpProsModel> problems() const { return m_problems; }
    QList<ZQNCusControlItem*> problemItems() const { return m_problemItems; }
    QList<ZQNCusControlItem*> userItems() const { return m_userItems; }
    // The ticked problems' ids in the order they were ticked.
    QStringList flagProblems() const { return m_flagProblems; }
    std::optional<ZQRoomUser> flagSelUser() const { return m_flagSelUser; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* addSectionTitle(const QString& key, int top);
    void buildProblemSection();
    void buildUserSection();
    void buildDetailsSection();
    void buildUserList();
    void resetRows(const QList<ZQNCusControlItem*>& rows);

    void problemClick(ZQNCusControlItem* item);
    void chooseClick();
    void userClick(ZQNCusControlItem* item);
    void commitClick();
    void changeCommitBtnStatus();
    void submit();
    QJsonObject ticket() const;

    const ZQUserManager& m_user;
    const ZQClassroomContext& m_context;
    ZQTimerSource& m_timers;
    QPointer<QObject> m_helperOwner;
    ZQNHelperProtocol* m_helper = nullptr;
    std::function<void()> m_completionBlock;
    ZQTimerSource::TimerId m_pendingSubmit = 0;
    bool m_dismissed = false;

    ZQNContainerView* m_contentView = nullptr;
    QScrollArea* m_tmpSC = nullptr;
    QLabel* m_userTitle = nullptr;
    ZQNHelpChooseControl* m_chooseView = nullptr;
    ZQNContainerView* m_userView = nullptr;
    QScrollArea* m_userScrollView = nullptr;
    ZQNContainerView* m_detailBox = nullptr;
    ZQNTextView* m_detailTxtView = nullptr;
    ZQNTitleControlItem* m_commitBtn = nullptr;

    QList<ZQMHelpProsModel> m_problems;
    QList<ZQNCusControlItem*> m_problemItems;
    QList<ZQRoomUser> m_users;
    QList<ZQNCusControlItem*> m_userItems;
    QStringList m_flagProblems;
    std::optional<ZQRoomUser> m_flagSelUser;
    QPointer<ZQNCusControlItem> m_flagUserItem;
};
