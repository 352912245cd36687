#pragma once

#include <QString>
#include <QUrl>

// What the object-storage clients accept as the base of their uploads:
// https, and plain http only to a loopback host, where nothing leaves the
// machine.
namespace ZQStorageEndpoint {

// "localhost" or a loopback address.
bool isLoopbackHost(const QString& host);
// Why the base cannot take uploads; empty when it can.
QString problem(const QUrl& base);

} // namespace ZQStorageEndpoint
