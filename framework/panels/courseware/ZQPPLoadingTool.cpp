/*
 * Makes the two courseware overlays when first needed and passes show and hide calls on to them.
 * An overlay's parent serves as the sign that it is shown: hiding clears it, and a show call goes
 * through only without one.
 */
#include "ZQPPLoadingTool.h"

#include "ZQMPPTErrorView.h"
#include "ZQMPPTLoading.h"

ZQPPLoadingTool::ZQPPLoadingTool(const ZQRoleSource& role)
    : m_role(role) {}

ZQPPLoadingTool::~ZQPPLoadingTool() {
    // An overlay that went away with its view reads as null here, and deleting null does nothing.
    delete m_loadingView;
    delete m_errorView;
}

void ZQPPLoadingTool::showLoadingAtView(QWidget* view) {
    m_tmpView = view;
    if (!m_loadingView && m_tmpView)
        m_loadingView = new ZQMPPTLoading(m_role, m_tmpView);
    if (m_loadingView && !m_loadingView->parentWidget())
        m_loadingView->showLoadingAtView(view);
}

void ZQPPLoadingTool::hideLoading() {
    if (m_loadingView)
        m_loadingView->hideLoading();
}

void ZQPPLoadingTool::showErrorAtView(QWidget* view, std::function<void()> completion) {
    m_tmpView = view;
    if (!m_errorView)
        m_errorView = new ZQMPPTErrorView(m_role, m_tmpView);
    if (!m_errorView->parentWidget())
        m_errorView->showErrorAtView(view, std::move(completion));
}

void ZQPPLoadingTool::hideError() {
    if (m_errorView)
        m_errorView->removeFromSuperview();
}
