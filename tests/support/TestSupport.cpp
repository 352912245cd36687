#include "TestSupport.h"

#include "platform/settings/ZQSettings.h"

#include <QDir>
#include <QTest>

namespace TestSupport {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

QString fixturePath(const QString& relative) {
    return QDir(QStringLiteral(TANDEO_FIXTURES_DIR)).filePath(relative);
}

ScopedSettings::ScopedSettings(const QVariantMap& values)
    : m_previous(ZQSettings::shared().overrides()) {
    QVariantMap merged = m_previous;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        merged.insert(it.key(), it.value());
    ZQSettings::shared().setOverrides(merged);
}

ScopedSettings::~ScopedSettings() { ZQSettings::shared().setOverrides(m_previous); }

} // namespace TestSupport
