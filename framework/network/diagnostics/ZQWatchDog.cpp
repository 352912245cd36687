/*
 * Lets testers substitute data through a property list in one configuration folder, and offers a
 * template for it. The folder path is fixed at construction, but each query goes back to the disk,
 * so a file added or removed while the program runs counts from the next call. The file's presence
 * alone switches the override on, whatever it holds. The menu lookup is separate and touches no
 * file.
 */
#include "ZQWatchDog.h"

#include "http/ZQAPIConstants.h"
#include "platform/plist/ZQPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QVariantList>

QString ZQWatchDog::standardDataDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty base would make QDir resolve the folder against the working directory.
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QString::fromLatin1(ZQ_CONTAINER_KEY));
}

QString ZQWatchDog::filePath(const char* name) const {
    return QDir(m_dataDirectory).filePath(QString::fromLatin1(name));
}

bool ZQWatchDog::isBackdoorEnable() const {
    return QFileInfo::exists(filePath(BackdoorFileName));
}

QVariantMap ZQWatchDog::backdoorData() const {
    if (!isBackdoorEnable())
        return {};
    return ZQPropertyList::read(filePath(BackdoorFileName)).toMap();
}

void ZQWatchDog::dataReady() const {
    // Either file stops the write, so a tester's edits to the template are not overwritten.
    if (QFileInfo::exists(filePath(BackdoorFileName)) || QFileInfo::exists(filePath(TemplateFileName)))
        return;
    // Never creates the folder: only testers do.
    if (!QFileInfo(m_dataDirectory).isDir())
        return;
    ZQPropertyList::write(filePath(TemplateFileName), defaultData());
}

QVariantMap ZQWatchDog::defaultData() {
    const QVariantList cpu{"85", "85", "85", "85", "85"};
    const QVariantList memory{"75", "75", "75", "75", "75"};
    // QVariantMap orders its entries by key, so the order written here is not the order stored.
    return {
        {"dnsCheck", QVariantMap{{"baidu", 1},
                                 {"line1", 1},
                                 {"line2", 1},
                                 {"line4", 1},
                                 {"frontEnd", 1},
                                 {"backEnd", 1},
                                 {"bestLine", 1}}},
        {"localVideoStats", QVariantMap{{"sentBr", 199}, {"sentFr", 18}}},
        {"remoteVideoStats", QVariantMap{{"delay", 0}, {"receivedBitrate", 10}, {"receivedFrameRate", 1}}},
        {"networkQuality", QVariantMap{{"txQuality", "3"}, {"rxQuality", "3"}}},
        {"arrayCPU", cpu},
        {"arrayMem", memory},
        {"cameraErrorCode", 0},
        {QString::fromUtf8("cameraErrorCode说明"),
         QVariantMap{
             {"1003",
              QString::fromUtf8("启动摄像头失败，请检查摄像头是否被其他应用占用，或者尝试重新进入频道")},
             {"1501", QString::fromUtf8("没有摄像头使用权限。请检查是否已经打开摄像头权限")},
         }},
    };
}

// Texts must match exactly: a mnemonic such as "&LiveRoom" would not be found.
bool ZQWatchDog::isLiveRoomEnable(const QMenuBar& mainMenu) {
    for (const QAction* menuItem : mainMenu.actions()) {
        // An entry with the right text but no submenu is passed over.
        if (menuItem->text() != u"LiveRoom" || !menuItem->menu())
            continue;
        for (const QAction* item : menuItem->menu()->actions()) {
            if (item->text() == u"NativeRoom")
                return item->isChecked();
        }
        // The first matching menu settles the answer; later ones are not searched.
        return false;
    }
    return false;
}
