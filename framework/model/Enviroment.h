#pragma once

#include <QString>

// The hook every platform endpoint URL passes through before a request is made.
namespace Enviroment {
inline QString decorateURLString(const QString& url) {
    return url;
}
} // namespace Enviroment
