#pragma once

#include "ZQAppDelegate.h"
#include "ZQAppServices.h"
#include "ZQAppTool.h"
#include "ZQWindowController.h"
#include "platform/threading/ZQTimerSource.h"

// The program: its process-wide objects, the tool menu's actions, the
// program's own reactions and the main window, made in that order. Needs the
// QApplication; start() shows the window.
class TandeoMac {
public:
    // The longest the background work waits for the first page.
    static constexpr int BackgroundStartLimitMs = 3000;

    explicit TandeoMac(ZQScreenAreaSource screenArea = ZQScreenArea::standard,
                       ZQCrashCollectionPlace crashCollection = ZQCrashCollectionPlace::standard());

    // Shows the window; once its first page has loaded or failed, or after
    // limitMs on the timers, whichever comes first, adds the lesson-audio menu
    // and starts the background work.
    void start(int limitMs = BackgroundStartLimitMs, ZQTimerSource& timers = ZQTimerSource::system());
    // A later start handed its arguments over: the URLs among them are taken
    // in and the window comes to the front.
    void takeLaterStart(const QStringList& arguments);
    // The run ends with its event loop (the window closed, a quit signal):
    // the exit record is kept for the next start to send.
    void applicationWillTerminate();

    ZQAppServices services;
    ZQAppTool tool{services.route, services.notifications, services.audioPlaySwitch};
    ZQAppDelegate delegate{services.route, services.notifications};
    ZQWindowController window;
};
