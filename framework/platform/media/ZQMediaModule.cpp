/*
 * Opens the media library with dlopen on first use and looks up its one entry function, through
 * which rawPart then asks for each part. Callers see a failure at either step as a null part.
 */
#include "ZQMediaModule.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <dlfcn.h>

namespace {
Q_LOGGING_CATEGORY(lcMediaModule, "tandeo.media.module")
} // namespace

ZQMediaModule& ZQMediaModule::shared() {
    static ZQMediaModule module(defaultPath());
    return module;
}

QString ZQMediaModule::defaultPath() {
    Dl_info info{};
    // Asks the loader which file holds this very function: from /opt/app/lib/libX.so the path
    // becomes /opt/app/lib/libTandeoMedia.so. Without an answer the bare file name is left to
    // dlopen's own search.
    if (dladdr(reinterpret_cast<void*>(&ZQMediaModule::defaultPath), &info) == 0 || !info.dli_fname)
        return QString::fromLatin1(FileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
           QString::fromLatin1(FileName);
}

ZQMediaModule::ZQMediaModule(QString path)
    : m_path(std::move(path)) {}

bool ZQMediaModule::load() {
    // A failed attempt uses up the flag too, so it is logged once and not retried; threads that
    // arrive meanwhile wait for the result.
    std::call_once(m_once, [this] {
        const QByteArray file = QFile::encodeName(m_path);
        void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCCritical(lcMediaModule).noquote()
                << "the media module" << m_path << "cannot be opened:" << QString::fromLocal8Bit(dlerror())
                << "- working as a machine without cameras, microphones or speakers";
            return;
        }
        m_entry = reinterpret_cast<Entry>(dlsym(handle, EntryName));
        if (!m_entry)
            qCCritical(lcMediaModule).noquote()
                << "the media module" << m_path << "has no entry" << EntryName << ":"
                << QString::fromLocal8Bit(dlerror())
                << "- working as a machine without cameras, microphones or speakers";
    });
    return m_entry != nullptr;
}

void* ZQMediaModule::rawPart(const char* name) {
    return load() ? m_entry(name) : nullptr;
}
