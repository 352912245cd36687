#pragma once

#include <QString>

// Hosts reach the ping tool from the server's endpoint lists and from pages.
// Only a plain host name or an IP address may become its argument, so that no
// such text can ever be read by the tool as an option.
namespace ZQPingHost {

bool isValid(const QString& host);

} // namespace ZQPingHost
