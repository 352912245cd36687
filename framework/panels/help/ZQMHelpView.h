#pragma once

#include "ZQHelpViewProtocol.h"
#include "ZQMHelpContentView.h"
#include "ZQNHelperProtocol.h"

#include <QJsonObject>
#include <QPointer>

class QLabel;
class ZQMCusTitleView;
class ZQMFeedView;
class ZQMQuestionView;
class ZQMTxtViewPlacer;
class ZQUserManager;

// A help request form hanging under a point: problem types, whose problem
// it is and a remark of up to 400 characters, then a submit button that
// hands the ticket to the helper. Built when its helper is set; opened with
// `showAtPoint`, not with an anchor rectangle.
class ZQMHelpView : public ZQMHelpContentView, public ZQHelpViewProtocol {
    Q_OBJECT

public:
    static constexpr int FadeInMs = 250;

    explicit ZQMHelpView(const ZQUserManager& user, QWidget* parent = nullptr);

    // The helper must be a QObject too; it is held weakly. Builds the form.
    template <class Helper> void setHelper(Helper* helper) {
        m_helperOwner = helper;
        m_helper = helper;
        build();
    }
    ZQNHelperProtocol* helper() const { return m_helperOwner ? m_helper : nullptr; }

    void loadProblem(const QList<ZQMHelpProsModel>& problems) override;
    // Opens nothing: this form is shown with `showAtPoint`.
    void showAtRect(const QRectF&, std::function<void()>) override {}
    // Takes the form's host, and the form with it, out of the host's superview.
    void dismiss() override;
    void showAtPoint(const QPointF& point);
    void sendHelp();
    void changeCommitBtnStatus();

    ZQMHelpContentView* contentView() const { return m_contentView; }
    ZQMQuestionView* quesView() const { return m_quesView; }
    ZQMFeedView* feedView() const { return m_feedView; }
    ZQMTxtViewPlacer* remarkView() const { return m_remarkView; }
    ZQMCusTitleView* commitBtn() const { return m_commitBtn; }
    QLabel* limitLabel() const { return m_limitLabel; }

private:
    void build();
    void updateLimit();
    QJsonObject ticket() const;

    const ZQUserManager& m_user;
    QPointer<QObject> m_helperOwner;
    ZQNHelperProtocol* m_helper = nullptr;
    ZQMHelpContentView* m_contentView = nullptr;
    ZQMQuestionView* m_quesView = nullptr;
    ZQMFeedView* m_feedView = nullptr;
    ZQMTxtViewPlacer* m_remarkView = nullptr;
    ZQMCusTitleView* m_commitBtn = nullptr;
    QLabel* m_limitLabel = nullptr;
    bool m_haveSelProblem = false;
    bool m_haveSelFeed = false;
};
