#pragma once

#include <QPointer>
#include <functional>

class QWidget;
class ZQMPPTErrorView;
class ZQMPPTLoading;
class ZQRoleSource;

// Keeps one loading and one error overlay for the courseware view and shows
// or hides them over a given view. Each overlay is made once, scaled for the
// view it was first made for, and reused.
class ZQPPLoadingTool {
public:
    explicit ZQPPLoadingTool(const ZQRoleSource& role);
    ~ZQPPLoadingTool();
    ZQPPLoadingTool(const ZQPPLoadingTool&) = delete;
    ZQPPLoadingTool& operator=(const ZQPPLoadingTool&) = delete;

    // Shows the loading overlay unless it is shown already, over any view.
    // Without a view (and no overlay made yet) nothing is shown.
    void showLoadingAtView(QWidget* view);
    void hideLoading();
    // Shows the error overlay with the completion unless it is shown already;
    // then the call is ignored, completion and all.
    void showErrorAtView(QWidget* view, std::function<void()> completion);
    // Takes the error overlay away without running its completion.
    void hideError();

    ZQMPPTLoading* loadingView() const { return m_loadingView; }
    ZQMPPTErrorView* errorView() const { return m_errorView; }

private:
    const ZQRoleSource& m_role;
    // Owned; one shown over a view that goes away goes with it and is made
    // again when next needed.
    QPointer<ZQMPPTLoading> m_loadingView;
    QPointer<ZQMPPTErrorView> m_errorView;
    QPointer<QWidget> m_tmpView;
};
