// The program's style: a menu bar is made without opening image plugins, and
// its overflow icons still draw.
#include "ZQAppStyle.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// On Linux this lists the files mapped into the process, so a loaded plugin library shows up by
// its folder. A failed open counts as not loaded.
bool imagePluginsLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ZQAppStyle, AMenuBarIsMadeWithoutOpeningImagePluginsAndItsOverflowIconsStillDraw) {
    ASSERT_FALSE(imagePluginsLoaded()) << "this test needs a process that has read no image yet";
    // The application takes ownership of the style. It is set before the window exists, so the
    // menu bar is built with it.
    QApplication::setStyle(new ZQAppStyle);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Line switching"));
    window.show();
    EXPECT_FALSE(imagePluginsLoaded());

    for (const QStyle::StandardPixmap overflow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        // Icons are requested only after the plugin check, since drawing them could itself load
        // image plugins.
        const QIcon icon = QApplication::style()->standardIcon(overflow);
        EXPECT_FALSE(icon.isNull()) << overflow;
        EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull()) << overflow;
        EXPECT_FALSE(icon.availableSizes().isEmpty()) << overflow;
    }
}

} // namespace
