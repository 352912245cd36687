#pragma once

#include <QString>
#include <QVariant>

// Defaults registered for the run of the process, never written to disk.
namespace ZQRegisteredDefaults {
void registerDefault(const QString& key, const QVariant& value);
QVariant value(const QString& key);
} // namespace ZQRegisteredDefaults
