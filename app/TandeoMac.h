#pragma once

#include "ZQAppDelegate.h"
#include "ZQAppServices.h"
#include "ZQAppTool.h"
#include "ZQWindowController.h"

// The program: its process-wide objects, the tool menu's actions, the
// program's own reactions and the main window, made in that order. Needs the
// QApplication; the window is shown by the caller.
class TandeoMac {
public:
    explicit TandeoMac(ZQScreenAreaSource screenArea = ZQScreenArea::standard,
                       ZQCrashCollectionPlace crashCollection = ZQCrashCollectionPlace::standard());

    ZQAppServices services;
    ZQAppTool tool{services.route, services.notifications, services.audioPlaySwitch};
    ZQAppDelegate delegate{services.route, services.notifications};
    ZQWindowController window;
};
