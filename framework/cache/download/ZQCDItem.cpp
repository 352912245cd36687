/*
 * Stores a resumable item's resume data under its identifier through a file manager, and removes
 * it once a download ends without an error.
 */
#include "ZQCDItem.h"

#include "ZQCDFileManager.h"

ZQCDResumableItem::ZQCDResumableItem(const QString& cachesFolder)
    : m_cachesFolder(cachesFolder) {}

ZQCDResumableItem::~ZQCDResumableItem() = default;

ZQCDFileManager& ZQCDResumableItem::fileManager() {
    // Made on first use, so an item that never touches resume data creates no folders; threads
    // arriving together get the same manager.
    std::call_once(m_made, [this] { m_fileManager = std::make_unique<ZQCDFileManager>(m_cachesFolder); });
    return *m_fileManager;
}

void ZQCDResumableItem::downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) {
    Q_UNUSED(location);
    if (!error)
        removeResumeData();
}

std::optional<QByteArray> ZQCDResumableItem::resumeData() {
    return fileManager().resumeDataByKey(identifier());
}

void ZQCDResumableItem::saveResumeData(const QByteArray& data) {
    fileManager().saveResumeableFileByKey(identifier(), data);
}

void ZQCDResumableItem::removeResumeData() {
    fileManager().removeResumeDataByKey(identifier());
}
