#include "TandeoMac.h"

TandeoMac::TandeoMac(ZQScreenAreaSource screenArea, ZQCrashCollectionPlace crashCollection)
    : services(std::move(crashCollection))
    , window(services, tool, std::move(screenArea)) {
    delegate.setToolMenu(window.toolMenu());
    delegate.applicationDidFinishLaunching();
}
