#include "TandeoMac.h"

TandeoMac::TandeoMac(ZQScreenAreaSource screenArea)
    : window(services, tool, std::move(screenArea)) {
    delegate.setToolMenu(window.toolMenu());
    delegate.applicationDidFinishLaunching();
}
