#pragma once

#include <QString>

// Hosts reach the ping tool from the server's endpoint lists and from pages.
// Only a plain host name or an IP address may become its argument, so that no
// such text can ever be read by the tool as an option.
namespace ZQPingHost {

// Whether an IPv6 address may name the interface it is reached over
// ("fe80::1%eth0"). Endpoints never need one; a neighbour on the local link does.
enum class InterfaceScope { Refused, Allowed };

bool isValid(const QString& host, InterfaceScope scope = InterfaceScope::Refused);

} // namespace ZQPingHost
