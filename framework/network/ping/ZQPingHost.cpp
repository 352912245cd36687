/*
 * Decides whether a text may be handed to the ping tool as a host. A character check comes first;
 * what passes must then be an IP address, an IPv6 address with an interface, or a host name.
 */
#include "ZQPingHost.h"

#include <QHostAddress>

namespace ZQPingHost {

namespace {

bool isPlainText(QStringView host, InterfaceScope scope) {
    // QHostAddress forgives surrounding blanks; the tool must get exactly what was checked.
    for (QChar c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_' || c == '.' || c == ':' ||
                             (c == '%' && scope == InterfaceScope::Allowed);
        if (!allowed)
            return false;
    }
    // A leading "-" would let a command-line tool read the host as an option. The empty test must
    // come first, as front() needs at least one character.
    return !host.isEmpty() && host.front() != '-';
}

bool isAddress(const QString& host) {
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.protocol() == QAbstractSocket::IPv4Protocol ||
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

// An IPv6 address, then the interface after a single "%".
bool isScopedAddress(const QString& host) {
    const qsizetype percent = host.indexOf('%');
    // "fe80::1%en0" passes with "fe80::1" as the address. "fe80::1%" has no interface and
    // "fe80::1%a%b" has a second "%", so both fail.
    if (percent < 0 || percent == host.size() - 1 || host.indexOf('%', percent + 1) >= 0)
        return false;
    QHostAddress address;
    return address.setAddress(host.left(percent)) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool isLabel(QStringView label) {
    if (label.isEmpty() || label.size() > 63)
        return false;
    if (label.front() == '-' || label.back() == '-')
        return false;
    for (QChar c : label) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

bool isHostName(QStringView host) {
    // One final dot is allowed, as in "example.com.". With two, the split still leaves an empty
    // label, which isLabel() refuses.
    if (host.endsWith('.'))
        host.chop(1);
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QStringView label : host.split('.')) {
        if (!isLabel(label))
            return false;
    }
    return true;
}

} // namespace

bool isValid(const QString& host, InterfaceScope scope) {
    if (!isPlainText(host, scope))
        return false;
    // A "%" gets this far only when the scope allows it. Such text must be a scoped address and is
    // not tried as a name.
    if (host.contains('%'))
        return isScopedAddress(host);
    // Text with a colon can pass only as an address, since isLabel() accepts none.
    return isAddress(host) || isHostName(host);
}

} // namespace ZQPingHost
