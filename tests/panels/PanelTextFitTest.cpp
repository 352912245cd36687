// Every text of the classroom panels fits its place, for a teacher and for a
// student, at a device pixel ratio of 1 and, run again by the last case, of 2.
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "ManualTimerSource.h"
#include "TextFit.h"
#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "panels/ZQCheckAlert.h"
#include "panels/alerts/ZQMAlertTool.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/cards/ZQNCardSelController.h"
#include "panels/cards/ZQNCardSelView.h"
#include "panels/chat/ZQChatBoxView.h"
#include "panels/chat/ZQChatContentModel.h"
#include "panels/command/ZQChineseCmdController.h"
#include "panels/command/ZQChineseCmdItem.h"
#include "panels/courseware/ZQMPPTErrorView.h"
#include "panels/courseware/ZQMPPTLoading.h"
#include "panels/courseware/ZQPPLoadingTool.h"
#include "panels/help/ZQMCusTitleView.h"
#include "panels/help/ZQMFeedView.h"
#include "panels/help/ZQMHelpView.h"
#include "panels/help/ZQNHelpChooseControl.h"
#include "panels/help/ZQNHelpView.h"
#include "panels/settings/ZMKSettingViewModel.h"
#include "panels/settings/ZQMCusContentView.h"
#include "panels/settings/ZQMSettingButton.h"
#include "panels/settings/ZQMSettingMenu.h"
#include "panels/settings/ZQMSettingView.h"
#include "panels/settings/ZQNContainerView.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "panels/settings/ZQNSettingView.h"
#include "panels/topbar/ZQMTopBar.h"
#include "panels/topbar/ZQNTopBar.h"
#include "panels/topbar/ZQNetStatusImgView.h"
#include "panels/topbar/ZQNetTipsView.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QEnterEvent>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Larger than 4,294,967,295, so an id cut to 32 bits anywhere on the way would no longer match the
// user's own.
constexpr quint64 OwnId = 5000000000ULL;
// Only whether the variable is set matters, not its value. The last case sets it for the process
// it starts.
const char* const RatioRunVariable = "TANDEO_PANELS_AT_RATIO_TWO";

ZQRoomUser participant(quint64 id, const QString& name, quint64 role) {
    ZQRoomUser user;
    user.userid = id;
    user.username = name;
    user.role = role;
    return user;
}

// The Chinese text has to be read as UTF-8; read as Latin-1, each of its bytes would become a
// character of its own.
ZQMHelpProsModel problem(const char* id, const char* cn, const char* en) {
    ZQMHelpProsModel model;
    model.problemId = QLatin1String(id);
    model.cnContent = QString::fromUtf8(cn);
    model.enContent = QLatin1String(en);
    return model;
}

// Answers the help panels from fixed lists. A request for problems is answered inside the call
// itself, and only if the panel has been set; the guarded pointer becomes null when the panel is
// deleted, and the request then does nothing.
class Helper : public QObject, public ZQNHelperProtocol {
public:
    void loadProblemsRequest() override {
        if (panel)
            panel->loadProblem(problems);
    }
    QList<ZQRoomUser> allUsers() override { return users; }
    void sendOrderWith(const QJsonObject&) override {}
    QString userClassroomID() override { return QStringLiteral("room-9"); }
    void getMessageStatus() override {}

    QPointer<ZQNHelpView> panel;
    QList<ZQMHelpProsModel> problems{problem("p1", "没有声音", "No sound"),
                                     problem("p2", "看不到老师", "Cannot see the teacher"),
                                     problem("p3", "课件打不开", "The courseware does not open"),
                                     problem("p4", "其他问题", "Something else")};
    // The user's own entry stands between two others, with Latin and Chinese names mixed, so the
    // list is measured with both scripts.
    QList<ZQRoomUser> users{participant(7, QStringLiteral("Ms. Rosalind"), 1),
                            participant(OwnId, QStringLiteral("王小明"), 2),
                            participant(9, QStringLiteral("Alexander"), 2)};
};

// Takes the settings calls and does nothing with them, since only the look of the menu is under
// test.
class Window : public QObject, public ZQMSettingDelegate {
public:
    void reload() override {}
    void videoLimit() override {}
    void videFluent() override {}
    void videoHighQuality() override {}
    void changeSpeakerBy(const QString&) override {}
    void changeMicophoneBy(const QString&) override {}
    void changeCameraBy(const QString&) override {}
};

class OlderMenuSource : public QObject, public ZQSettingDataSource {
public:
    qint64 settingNumberOfRows() const override { return 3; }
    QString settingButtonTitleAt(qint64 row) const override {
        // A row outside the list gives an empty title instead of an out-of-range access.
        return QStringList{QStringLiteral("麦克风"), QStringLiteral("扬声器"), QStringLiteral("摄像头")}
            .value(int(row));
    }
    QStringList settingButtonSubTitlesAtRow(qint64) const override {
        return {QStringLiteral("Built-in Microphone"), QStringLiteral("USB 麦克风")};
    }
};

// Each case builds one panel in a classroom view for the role of its
// parameter, checks that its texts fit, and keeps a picture of it.
class PanelTextFit : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        env.login(OwnId, teacher() ? ZQUserManager::Teacher : ZQUserManager::Student);
        context.setClassroomId(QStringLiteral("room-9"));
        // In the run at ratio 2 this proves that the scale factor took effect. Without it, that
        // run could pass at ratio 1 and show nothing new.
        if (qEnvironmentVariableIsSet(RatioRunVariable)) {
            ASSERT_DOUBLE_EQ(classroom.devicePixelRatioF(), 2.0);
        }
    }

    bool teacher() const { return GetParam(); }
    // Adds the role, so the teacher's picture and the student's do not overwrite each other.
    QString named(const QString& panel) const {
        return panel + (teacher() ? QStringLiteral("-teacher") : QStringLiteral("-student"));
    }
    void show(QSize size) {
        classroom.resize(size);
        classroom.show();
        // A failed assertion in a helper leaves only the helper; the test body that called it goes
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&classroom));
    }
    QString tip(const char* key) const { return ZQLocalize::localizeTips(env.user, QLatin1String(key)); }

    // No text cut under the view; its picture, at the screen's pixel ratio,
    // is as many pixels as its logical size holds.
    void expectFits(QWidget* view, const QString& name) {
        // Pending layout and paint events are handled first, so that the texts are measured in
        // their final places.
        QCoreApplication::processEvents();
        // A hidden view fails here, so a panel that did not open cannot pass as one without text
        // problems.
        ASSERT_TRUE(view->isVisible()) << name.toStdString();
        const QStringList problems = TestSupport::textFitProblems(view);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
        const QString path = TestSupport::saveGrab(view, name);
        const QImage picture(path);
        // The file is loaded again and its real pixels are counted: a view of 1200 by 130 must
        // give 1200 by 130 at ratio 1 and 2400 by 260 at ratio 2.
        EXPECT_EQ(picture.size(), view->size() * view->devicePixelRatioF()) << name.toStdString();
    }

    ZQTestEnvironment env;
    ZQClassroomContext context{std::make_unique<ZQNoAudioFileManager>()};
    ManualTimerSource timers;
    // Declared last and so destroyed first: the panels are its children and go with it while the
    // user, context and timers they were given still exist.
    QWidget classroom;
};

TEST_P(PanelTextFit, TopBarWithItsNetworkPopup) {
    // Under the bar of 40 this leaves a height of 90, enough for the student's popup of 76.
    show(QSize(1200, 130));
    auto* bar = new ZQNTopBar(env.user, &classroom);
    bar->setGeometry(0, 0, 1200, 40);
    bar->show();
    bar->labClassName()->setText(teacher() ? QStringLiteral("Level 3 Unit 2 · Lesson 4")
                                           : QStringLiteral("第三级 第二单元 · 第四课"));
    bar->refreshHelpStatus(ZQLocalize::helpTitle(env.user, QStringLiteral("HelpStatus_Processing")));
    bar->changeNetworkLevel(3);
    bar->changeNetworkLevel(-1, 100, 0, -1);
    bar->changeNetworkLevel(-1, 0, 1000, 100);
    // The clock's widest text.
    bar->updateRecordTime(QStringLiteral("99:59"));
    // The enter event is sent straight to the image, so the popup opens without a real pointer
    // being there.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(bar->imgNetwork(), &enter);
    ZQNetTipsView* popup = bar->imgNetwork()->tipsView();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->size(), teacher() ? QSize(150, 38) : QSize(110, 76));
    const ZQNetTipsView::Row last = teacher() ? ZQNetTipsView::Cpu : ZQNetTipsView::Delay;
    // A rectangle's bottom is its last row of pixels, so one is added to get the edge. The last
    // caption must end exactly with the popup: 37 + 1 = 38 for a teacher, 75 + 1 = 76 for a
    // student.
    EXPECT_EQ(popup->caption(last)->geometry().bottom() + 1, popup->height());
    EXPECT_EQ(bar->labTime()->width(), 44);
    // The classroom is measured and not the bar, so that the popup is in the check and in the
    // picture.
    expectFits(&classroom, named(QStringLiteral("topbar-popup")));
}

TEST_P(PanelTextFit, SettingsMenuWithADeviceList) {
    show(QSize(1200, 400));
    Window window;
    ZMKSettingViewModel model(teacher() ? 2 : 1, env.user);
    model.setDelegate(&window);
    // One device name is Latin and the other mixes scripts, so the list is measured with both.
    model.configureData(
        {{QStringLiteral("mic-a"), QStringLiteral("Built-in Microphone"), ZQDeviceItem::Microphone},
         {QStringLiteral("mic-b"), QStringLiteral("USB 麦克风 (Logitech)"), ZQDeviceItem::Microphone}},
        ZQMSettingData::Microphone);
    auto* menu = new ZQNSettingView(&classroom);
    menu->setDataSource(&model);
    menu->setDelegate(&model);
    menu->setGeometry(classroom.rect());
    menu->show();
    menu->showAtRect(QRectF(1164, 4, 36, 32), {});
    // The click on the first main row is what brings up the device list before the check.
    QTest::mouseClick(menu->mainRows().at(0), Qt::LeftButton);
    expectFits(&classroom, named(QStringLiteral("settings")));
}

TEST_P(PanelTextFit, HelpFormClosedAndWithItsListOpen) {
    show(QSize(1000, 700));
    Helper helper;
    auto* panel = new ZQNHelpView(env.user, context, &classroom, timers);
    // The helper must know the panel before the panel gets the helper; a request for problems that
    // came earlier would find no panel and load nothing.
    helper.panel = panel;
    panel->setHelper(&helper);
    panel->setGeometry(classroom.rect());
    panel->show();
    panel->showAtRect(QRectF(900, 4, 36, 32), {});
    EXPECT_EQ(panel->contentView()->size(), QSize(260, 420));
    expectFits(panel, named(QStringLiteral("help-form")));
    // Only a second, closer picture; the texts have been checked with the whole panel just before.
    TestSupport::saveGrab(panel->contentView(), named(QStringLiteral("help-panel")));

    // The list is opened, its third entry picked, and the list opened again, so that the chosen
    // name and the open list are checked together.
    QTest::mousePress(panel->chooseView(), Qt::LeftButton);
    QTest::mousePress(panel->userItems().at(2), Qt::LeftButton);
    QTest::mousePress(panel->chooseView(), Qt::LeftButton);
    ASSERT_TRUE(panel->userView()->isVisible());
    expectFits(panel, named(QStringLiteral("help-form-open-list")));
    TestSupport::saveGrab(panel->contentView(), named(QStringLiteral("help-panel-open-list")));
}

TEST_P(PanelTextFit, ChatBoxWithShortAndLongMessages) {
    show(QSize(1000, 700));
    auto* box = new ZQChatBoxView(env.user, &classroom);
    box->setGeometry(300, 100, 400, 500);
    const auto message = [](qint64 userId, const QString& name, const QString& text) {
        auto model = std::make_shared<ZQChatContentModel>();
        model->userId = userId;
        model->userName = name;
        model->content = text;
        return ZQChatBoxView::Row(model);
    };
    // The messages cover another person's text, the user's own, and a long address without spaces.
    // The last one has no word gap to wrap at and must still stay inside a box 400 wide.
    box->addChatData({
        message(7, QStringLiteral("Ms. Rosalind(T)"), QStringLiteral("Good morning, everyone!")),
        message(OwnId, QStringLiteral("王小明"), QStringLiteral("老师好！今天我们学习什么？")),
        message(9, QStringLiteral("Alexander"),
                QStringLiteral("https://meet.example.com/join/"
                               "aW52aXRlZC10by10aGUtbGVzc29uLWxldmVsLTMtdW5pd"
                               "C0yLWxlc3Nvbi00LXBhZ2UtMTctc3R1ZGVudC1hbGV4YW")),
    });
    box->show();
    expectFits(box, named(QStringLiteral("chat")));
}

TEST_P(PanelTextFit, CardShelfWithEveryCard) {
    show(QSize(400, 300));
    auto* shelf = new ZQNCardContainerView(&classroom);
    shelf->setGeometry(0, 0, 213, 200);
    shelf->show();
    shelf->layoutForRect();
    // Eight ids go in, 1 to 7 and 9, so all of these cards have to share the shelf of 213 by 200
    // in one check.
    for (const char* id : {"1", "2", "3", "4", "5", "6", "7", "9"})
        shelf->addCardViewWithCardId(QLatin1String(id), 12);
    expectFits(shelf, named(QStringLiteral("card-shelf")));
}

TEST_P(PanelTextFit, CardChooserOnBothTabs) {
    show(QSize(1200, 800));
    auto* chooser = new ZQNCardSelController(env.user);
    chooser->setUserId(QStringLiteral("9"));
    chooser->setUserName(QStringLiteral("Alexander"));
    chooser->setPreVC(&classroom);
    Presentation::presentAsModalWindow(&classroom, chooser);
    // The card view has its own fixed size inside the larger classroom, so it is checked once the
    // chooser has been presented.
    EXPECT_EQ(chooser->cardView()->size(), QSize(600, 554));
    expectFits(chooser, named(QStringLiteral("card-chooser")));
    TestSupport::saveGrab(chooser->cardView(), named(QStringLiteral("card-chooser-panel")));
    // Calls the button's handler directly and keeps the same chooser, so the second check sees the
    // tab change on a window already laid out.
    chooser->needWorkBtnClick();
    expectFits(chooser, named(QStringLiteral("card-chooser-needs-work")));
}

TEST_P(PanelTextFit, CommandPanel) {
    show(QSize(1200, 700));
    // Short Chinese and longer Latin names stand side by side, so the narrowest and the widest
    // entries are both measured.
    auto* panel = new ZQChineseCmdController({participant(8, QStringLiteral("王小明"), 2),
                                              participant(9, QStringLiteral("Alexander"), 2),
                                              participant(10, QStringLiteral("Christopher"), 2)},
                                             env.user);
    panel->setPreVC(&classroom);
    Presentation::presentAsModalWindow(&classroom, panel);
    expectFits(panel, named(QStringLiteral("command-panel")));
}

TEST_P(PanelTextFit, CoursewareOverlaysAtTwoScales) {
    // The second width is half the first. Heights follow by whole-number division: 1350 * 3 / 4
    // gives 1012 and 675 * 3 / 4 gives 506.
    for (int width : {1350, 675}) {
        SCOPED_TRACE(width);
        show(QSize(width, width * 3 / 4));
        ZQPPLoadingTool tool(env.user);
        tool.showLoadingAtView(&classroom);
        expectFits(&classroom, named(QStringLiteral("courseware-loading-%1").arg(width)));
        // The loading overlay goes before the error is shown, so each picture holds one overlay
        // only.
        tool.hideLoading();
        tool.showErrorAtView(&classroom, {});
        expectFits(&classroom, named(QStringLiteral("courseware-error-%1").arg(width)));
        // Clears the classroom before the next round resizes it and starts with a new tool.
        tool.hideError();
    }
}

TEST_P(PanelTextFit, Alerts) {
    show(QSize(1000, 700));
    // The tool is a temporary and is gone at the end of this statement; the alert it showed has to
    // live on without it.
    ZQMAlertTool().showAlertAt(&classroom, tip("Tips_Exit_Classroom"),
                               {tip("Tips_Btn_Title_Exit"), tip("Tips_Btn_Title_Class_Continue")},
                               [](int) {});
    // The call hands back no alert here, so the alert is found through the list of presented
    // windows, which must hold exactly one.
    const QList<QWidget*> presented = Presentation::presentedControllers(&classroom);
    ASSERT_EQ(presented.size(), 1);
    expectFits(presented.first(), named(QStringLiteral("alert")));
    // Dismissed first, so that the prompt below is shown in a classroom with no other alert over
    // it.
    Presentation::dismissController(&classroom, presented.first());

    // The place works out as x 20, y 556, width 960 and height 124. It ends at 556 + 124 = 680,
    // which leaves 20 free on the left, right and bottom.
    auto* prompt = new ZQCheckAlert(QRect(20, 700 - 144, 1000 - 40, 124), &classroom);
    prompt->setAlertText(tip("Tips_Exit_Classroom"));
    prompt->show();
    expectFits(prompt, named(QStringLiteral("check-alert")));
}

TEST_P(PanelTextFit, OlderViews) {
    // Created before any of the views, so that their animations move only when the test plays
    // them.
    ManualAnimationDriver animations;
    show(QSize(1200, 800));
    auto* bar = new ZQMTopBar(timers, &classroom);
    bar->setGeometry(0, 0, 1200, 60);
    bar->updateRecordTime(QStringLiteral("99:59"));
    bar->refreshHelpStatus(QStringLiteral("帮助处理中"));
    bar->show();
    expectFits(bar, named(QStringLiteral("older-topbar")));

    auto* overlay = new ZQMCusContentView(&classroom);
    overlay->setGeometry(classroom.rect());
    overlay->show();
    OlderMenuSource source;
    ZQMSettingView menu(overlay);
    menu.setDataSource(&source);
    menu.showAtPoint(QPointF(1000, 70));
    // Plays the whole fade-in; without it the menu would still be at the start of its fade when it
    // is clicked and drawn.
    animations.play(ZQMSettingView::FadeInMs);
    QTest::mouseClick(menu.menuView()->findChildren<ZQMSettingButton*>().first(), Qt::LeftButton);
    expectFits(overlay, named(QStringLiteral("older-settings")));
    // The settings overlay is put away before the help form takes the same area.
    overlay->hide();

    Helper helper;
    auto* host = new QWidget(&classroom);
    host->setGeometry(classroom.rect());
    host->show();
    auto* form = new ZQMHelpView(env.user, host);
    form->setHelper(&helper);
    // The helper's panel pointer is for the newer view and stays null here, so a request through
    // the helper would load nothing; the problems are handed over directly.
    form->loadProblem(helper.problems);
    form->showAtPoint(QPointF(600, 60));
    form->show();
    // Runs the opening animation on before the click, so that the form is measured where it comes
    // to rest.
    animations.play(250);
    QTest::mouseClick(form->feedView()->selView(), Qt::LeftButton);
    // Makes sure that the click opened the list, or the check would pass on the closed form.
    ASSERT_TRUE(form->feedView()->isOpen());
    expectFits(host, named(QStringLiteral("older-help")));
}

// Runs each case twice, with false for a student and true for a teacher. The suite prefix and
// these names are used again as text in the filter and the output check below, so they have to
// change together.
INSTANTIATE_TEST_SUITE_P(Roles, PanelTextFit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "teacher" : "student";
                         });

// The same cases on a screen of twice the density: the panels keep their
// geometry and their pictures have twice the pixels each way.
TEST(PanelsAtRatioTwo, FitAndDrawWithTwiceThePixels) {
    // Keeps the started process from starting another one, should this case ever be run there.
    if (qEnvironmentVariableIsSet(RatioRunVariable))
        GTEST_SKIP() << "this is the run at ratio 2";
    // The scale factor is read when the application starts, so this process cannot change its own
    // ratio and a second one is needed.
    QProcess run;
    // Starts from the present environment, so that the child keeps the platform settings this run
    // was given and differs only in the two added variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(RatioRunVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    run.setProcessEnvironment(environment);
    // Both output channels are read as one, so the messages below show everything the child
    // printed.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=Roles/PanelTextFit.*")});
    // Two and a half minutes, because the child goes through every panel for both roles; the
    // default wait of 30 seconds could end too soon.
    ASSERT_TRUE(run.waitForFinished(150000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also ends with exit code 0, so one known case has to be named
    // in the output as passed.
    EXPECT_TRUE(output.contains("[       OK ] Roles/PanelTextFit.TopBarWithItsNetworkPopup/student"))
        << output.toStdString();
}

} // namespace
