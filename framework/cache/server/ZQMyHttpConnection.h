#pragma once

#include "ZQHttpConnection.h"

#include <QHash>

class ZQCacheDataSingleton;
class ZQFileManager;

// A connection of the local server: always TLS, with the store's identity.
// A request under one of the two local host names, for a file the cache
// holds, is answered with the file; any other is redirected to the same path
// on the remote host that the request (or an earlier one) named in
// "remoteHost", or answered 404 while no remote host is known. Every answer
// carries the Content-Type of the path's extension.
class ZQMyHttpConnection : public ZQHttpConnection {
    Q_OBJECT
public:
    ZQMyHttpConnection(qintptr descriptor, ZQHttpTimeouts timeouts, ZQCacheDataSingleton& store,
                       ZQFileManager& files);

    // Extension (without its dot, case-sensitive) → Content-Type.
    static const QHash<QString, QByteArray>& tmpHeader();
    // The type of a path's extension; "application/octet-stream" for any other.
    static QByteArray contentTypeForPath(const QByteArray& path);
    // Whether the text is a plain host name or address, with an optional port.
    static bool isPlainHost(const QString& host);
    // A redirect's target: "//", the host, the path, then the items (each
    // name and value percent-encoded) after "?" when there are any.
    static QByteArray redirectTarget(const QString& remoteHost, const QByteArray& path,
                                     const QList<QPair<QString, QString>>& items);

    // The folder of a local host name; none for any other host.
    std::optional<QString> analyzeBy(const QString& host) const;

protected:
    bool isSecureServer() const override { return true; }
    std::optional<ZQSslIdentity> sslIdentityAndCertificates() override;
    ZQHttpResponse httpResponseForMethod(const QByteArray& method, const ZQHttpRequestHead& request) override;
    void preprocessResponse(ZQHttpResponse& response, const ZQHttpRequestHead& request) override;

private:
    ZQCacheDataSingleton& m_store;
    ZQFileManager& m_files;
};
