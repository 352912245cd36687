// The texts of the page status views fit their places for both roles: the
// loading view at its longest dots, the empty view and the error page with
// the longest advice of the line check.
#include "GrabArtefact.h"
#include "SteppedClock.h"
#include "TextFit.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQStringHelpers.h"
#include "web/status/ZQMacErrorView.h"
#include "web/status/ZQMacLoadingView.h"
#include "web/status/ZQMacPageStatusView.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The role is fixed when made. The test creates one per pass, before the page, so it outlives the
// views that read it.
class Role : public ZQRoleSource {
public:
    explicit Role(bool teacher)
        : teacher(teacher) {}
    bool isTeacher() const override { return teacher; }
    bool teacher;
};

void expectFits(QWidget* view, const QString& name) {
    // Pending show and layout events are handled first, so the texts are measured at their final
    // places.
    QCoreApplication::processEvents();
    // A failed ASSERT leaves only this function, and the calling test goes on with its next view.
    ASSERT_TRUE(view->isVisible());
    const QStringList problems = TestSupport::textFitProblems(view);
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
    // The picture is saved even when texts do not fit, since the check above does not stop the
    // function.
    TestSupport::saveGrab(view, name);
}

TEST(StatusViewTextFit, EveryOwnViewInBothRoles) {
    for (bool teacher : {true, false}) {
        SCOPED_TRACE(teacher ? "teacher" : "student");
        const Role role(teacher);
        const QString suffix = teacher ? QStringLiteral("-teacher") : QStringLiteral("-student");
        SteppedClock clock;
        QWidget page;
        page.resize(640, 480);
        page.show();
        // A child counts as visible only while its window is shown, which expectFits relies on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

        auto* loading = new ZQMacLoadingView(role, &page, clock);
        loading->setGeometry(page.rect());
        loading->show();
        // "Loading ..." is the widest the dots make it.
        loading->startLoading();
        // The dots move with the stepped clock, so the loop takes no real waiting and stops at the
        // first full set of three.
        while (loading->englishLabel()->text() != QStringLiteral("Loading ..."))
            clock.step(ZQMacLoadingView::TickIntervalMs);
        expectFits(loading, QStringLiteral("status-loading") + suffix);
        loading->stopLoading();
        // Each view is removed before the next is shown, so they never cover one another. The
        // error view, made last, goes with the page.
        delete loading;

        std::unique_ptr<QWidget> empty(ZQMacPageStatusView::defaultEmptyView(role));
        empty->setParent(&page);
        empty->setGeometry(page.rect());
        empty->show();
        expectFits(empty.get(), QStringLiteral("status-empty") + suffix);
        empty.reset();

        auto* error = new ZQMacErrorView(role, &page);
        error->setRefreshTitle(ZQLocalize::localizeCommon(role, QStringLiteral("Btn_Title_Reload")));
        // The tip is empty in a new error view, so without a text set here there would be nothing
        // to measure.
        error->errorTipLabel()->setText(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Line_Advice_4")));
        error->setGeometry(page.rect());
        error->show();
        expectFits(error, QStringLiteral("status-error") + suffix);
    }
}

} // namespace
