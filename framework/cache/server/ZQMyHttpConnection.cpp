/*
 * Answers requests from the local cache or sends the client on to a remote host.
 * httpResponseForMethod takes an optional remote host out of the query, checks it and keeps it in
 * the store, then looks for a file under the folder of the local host name, and falls back to a
 * redirect or a 404. preprocessResponse sets the type found by the path's extension. Connections
 * share the store and may run on different threads, so a host named on one connection also serves
 * requests on the others.
 */
#include "ZQMyHttpConnection.h"

#include "cache/ZQFileManager.h"
#include "cache/config/ZQCacheDataSingleton.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// One content type with the extensions that lead to it. The rows are turned into a hash keyed by
// extension, so if two rows listed the same extension, the later one would win.
struct ContentType {
    const char* type;
    std::initializer_list<const char*> extensions;
};

// The local server's content types by extension.
const ContentType kContentTypes[] = {
    {"application/annodex", {"anx"}},
    {"application/font-sfnt", {"sfnt"}},
    {"application/font-woff", {"woff"}},
    {"application/font-woff2", {"woff2"}},
    {"application/java", {"class"}},
    {"application/java-archive", {"jar"}},
    {"application/javascript", {"js"}},
    {"application/json", {"json"}},
    {"application/mac-binhex40", {"hqx"}},
    {"application/mathml+xml", {"mathml"}},
    {"application/msword", {"doc"}},
    {"application/octet-stream", {"bin", "exe"}},
    {"application/oda", {"oda"}},
    {"application/ogg", {"ogx"}},
    {"application/pdf", {"pdf"}},
    {"application/pkix-cert", {"cer"}},
    {"application/postscript", {"ps", "ai", "eps"}},
    {"application/rdf+xml", {"rdf"}},
    {"application/rtf", {"rtf"}},
    {"application/vnd.mozilla.xul+xml", {"xul"}},
    {"application/vnd.ms-excel", {"xls"}},
    {"application/vnd.ms-fontobject", {"eot"}},
    {"application/vnd.ms-powerpoint", {"pps", "ppt"}},
    {"application/vnd.oasis.opendocument.chart", {"odc"}},
    {"application/vnd.oasis.opendocument.database", {"odb"}},
    {"application/vnd.oasis.opendocument.formula", {"odf"}},
    {"application/vnd.oasis.opendocument.graphics", {"odg"}},
    {"application/vnd.oasis.opendocument.graphics-template", {"otg"}},
    {"application/vnd.oasis.opendocument.image", {"odi"}},
    {"application/vnd.oasis.opendocument.presentation", {"odp"}},
    {"application/vnd.oasis.opendocument.presentation-template", {"otp"}},
    {"application/vnd.oasis.opendocument.spreadsheet", {"ods"}},
    {"application/vnd.oasis.opendocument.spreadsheet-template", {"ots"}},
    {"application/vnd.oasis.opendocument.text", {"odt"}},
    {"application/vnd.oasis.opendocument.text-master", {"odm"}},
    {"application/vnd.oasis.opendocument.text-template", {"ott"}},
    {"application/vnd.oasis.opendocument.text-web", {"oth"}},
    {"application/vnd.rn-realmedia", {"rm"}},
    {"application/vnd.visio", {"vsd"}},
    {"application/vnd.wap.wmlc", {"wmlc"}},
    {"application/vnd.wap.wmlscriptc", {"wmlscriptc"}},
    {"application/voicexml+xml", {"vxml"}},
    {"application/wspolicy+xml", {"wspolicy"}},
    {"application/x-aim", {"aim"}},
    {"application/x-bcpio", {"bcpio"}},
    {"application/x-cdf", {"cdf"}},
    {"application/x-compress", {"z"}},
    {"application/x-cpio", {"cpio"}},
    {"application/x-csh", {"csh"}},
    {"application/x-dvi", {"dvi"}},
    {"application/x-font-opentype", {"otf"}},
    {"application/x-font-ttf", {"ttf"}},
    {"application/x-gtar", {"gtar"}},
    {"application/x-gzip", {"gz"}},
    {"application/x-hdf", {"hdf"}},
    {"application/x-java-jnlp-file", {"jnlp"}},
    {"application/x-latex", {"latex"}},
    {"application/x-mif", {"mif"}},
    {"application/x-netcdf", {"nc"}},
    {"application/x-sh", {"sh"}},
    {"application/x-shar", {"shar"}},
    {"application/x-shockwave-flash", {"swf"}},
    {"application/x-stuffit", {"sit"}},
    {"application/x-sv4cpio", {"sv4cpio"}},
    {"application/x-sv4crc", {"sv4crc"}},
    {"application/x-tar", {"tar"}},
    {"application/x-tcl", {"tcl"}},
    {"application/x-tex", {"tex"}},
    {"application/x-texinfo", {"texi", "texinfo"}},
    {"application/x-ustar", {"ustar"}},
    {"application/x-wais-source", {"ms", "src"}},
    {"application/xhtml+xml", {"xht", "xhtml"}},
    {"application/xml", {"xml", "xsl"}},
    {"application/xml-dtd", {"dtd"}},
    {"application/xslt+xml", {"xslt"}},
    {"application/xspf+xml", {"xspf"}},
    {"application/zip", {"zip"}},
    {"audio/annodex", {"axa"}},
    {"audio/basic", {"au", "snd", "ulw"}},
    {"audio/flac", {"flac"}},
    {"audio/midi", {"midi", "mid", "kar"}},
    {"audio/mpeg", {"mpa", "mp2", "mp1", "mp3"}},
    {"audio/ogg", {"oga", "ogg", "spx"}},
    {"audio/x-aiff", {"aif", "aiff", "aifc"}},
    {"audio/x-mpeg", {"mpega", "abs"}},
    {"audio/x-mpegurl", {"m3u"}},
    {"audio/x-scpls", {"pls"}},
    {"audio/x-wav", {"wav"}},
    {"image/bmp", {"dib", "bmp"}},
    {"image/gif", {"gif"}},
    {"image/ief", {"ief"}},
    {"image/jpeg", {"jpeg", "jpe", "jpg"}},
    {"image/pict", {"pict", "pic", "pct"}},
    {"image/png", {"png"}},
    {"image/svg+xml", {"svg", "svgz"}},
    {"image/tiff", {"tif", "tiff"}},
    {"image/vnd.adobe.photoshop", {"psd"}},
    {"image/vnd.wap.wbmp", {"wbmp"}},
    {"image/x-cmu-raster", {"ras"}},
    {"image/x-jg", {"art"}},
    {"image/x-macpaint", {"pnt", "mac"}},
    {"image/x-portable-anymap", {"pnm"}},
    {"image/x-portable-bitmap", {"pbm"}},
    {"image/x-portable-graymap", {"pgm"}},
    {"image/x-portable-pixmap", {"ppm"}},
    {"image/x-quicktime", {"qti", "qtif"}},
    {"image/x-rgb", {"rgb"}},
    {"image/x-xbitmap", {"xbm"}},
    {"image/x-xpixmap", {"xpm"}},
    {"image/x-xwindowdump", {"xwd"}},
    {"model/vrml", {"wrl"}},
    {"text/css", {"css"}},
    {"text/html", {"body", "html", "htm"}},
    {"text/plain", {"jsf", "txt", "jspf"}},
    {"text/richtext", {"rtx"}},
    {"text/tab-separated-values", {"tsv"}},
    {"text/troff", {"man", "t", "tr", "roff", "me"}},
    {"text/vnd.sun.j2me.app-descriptor", {"jad"}},
    {"text/vnd.wap.wml", {"wml"}},
    {"text/vnd.wap.wmlsc", {"wmls"}},
    {"text/x-component", {"htc"}},
    {"text/x-java-source", {"java"}},
    {"text/x-setext", {"etx"}},
    {"video/annodex", {"axv"}},
    {"video/mp4", {"mp4"}},
    {"video/mpeg", {"mpe", "mpg", "mpeg"}},
    {"video/mpeg2", {"mpv2"}},
    {"video/ogg", {"ogv"}},
    {"video/quicktime", {"mov", "qt"}},
    {"video/x-dv", {"dv"}},
    {"video/x-ms-asf", {"asf", "asx"}},
    {"video/x-ms-wmv", {"wmv"}},
    {"video/x-msvideo", {"avi"}},
    {"video/x-rad-screenplay", {"avx"}},
    {"video/x-sgi-movie", {"movie"}},
};

// Characters a redirect's query items keep as they are; every other byte is
// percent-encoded, so that no value can end the header line or change the
// query's shape.
bool keepsInQuery(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '&' and '=' separate the items, '#' would start a fragment and '%' starts an escape, so
    // these must stay out of this list and be encoded.
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case ':':
    case '@':
    case '/':
    case '?':
        return true;
    default:
        return false;
    }
}

// Works on the UTF-8 bytes, so a character outside ASCII becomes one escape for each of its bytes:
// "a b" gives "a%20b" and "é" gives "%C3%A9".
QByteArray encodedForQuery(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (keepsInQuery(c)) {
            out.append(c);
        } else {
            out.append('%');
            // The high half of the byte comes first: 0xC3 gives the indexes 12 and 3, hence "C3".
            out.append(hex[(uchar(c) >> 4) & 0xF]);
            out.append(hex[uchar(c) & 0xF]);
        }
    }
    return out;
}

} // namespace

ZQMyHttpConnection::ZQMyHttpConnection(qintptr descriptor, ZQHttpTimeouts timeouts,
                                       ZQCacheDataSingleton& store, ZQFileManager& files)
    : ZQHttpConnection(descriptor, timeouts)
    , m_store(store)
    , m_files(files) {}

// The table is built at the first call. C++ runs the initialiser of a local static once even when
// several connection threads arrive together, and afterwards the table is only read, so it needs
// no lock.
const QHash<QString, QByteArray>& ZQMyHttpConnection::tmpHeader() {
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> made;
        for (const ContentType& entry : kContentTypes) {
            for (const char* extension : entry.extensions)
                made.insert(QString::fromLatin1(extension), QByteArray(entry.type));
        }
        return made;
    }();
    return table;
}

QByteArray ZQMyHttpConnection::contentTypeForPath(const QByteArray& path) {
    // Decoding comes before the split, so an escaped dot or slash counts like a plain one:
    // "/a/b%2Ehtml" ends in "b.html" and gives "text/html".
    const QString decoded = QUrl::fromPercentEncoding(path);
    // Only the last path segment counts, so a dot in a folder name is not taken for an extension.
    // Without a slash lastIndexOf gives -1, and the segment starts at 0.
    const QString last = decoded.mid(decoded.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 starts a hidden file's name and not an extension, so ".css" gets the
    // default type, as does a name without a dot (-1). With several dots the last one decides:
    // "a.tar.gz" gives "gz".
    const QString extension = dot > 0 ? last.mid(dot + 1) : QString();
    return tmpHeader().value(extension, QByteArrayLiteral("application/octet-stream"));
}

bool ZQMyHttpConnection::isPlainHost(const QString& host) {
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9_](?:[A-Za-z0-9_-]*[A-Za-z0-9_])?(?:\\.[A-Za-z0-9_](?:[A-Za-z0-9_-]*[A-Za-z0-9_])?)*"
        "(?::([0-9]{1,5}))?$"));
    static const QRegularExpression bracketed(QStringLiteral("^\\[([0-9A-Fa-f:.]+)\\](?::([0-9]{1,5}))?$"));
    QString port;
    if (const QRegularExpressionMatch match = name.match(host); match.hasMatch()) {
        port = match.captured(1);
    } else if (const QRegularExpressionMatch match = bracketed.match(host); match.hasMatch()) {
        if (QHostAddress(match.captured(1)).protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        port = match.captured(2);
    } else {
        return false;
    }
    // The patterns let through any one to five digits, so 0 and 99999 are caught here. An empty
    // capture means that no port was given, which is allowed; a bare colon after the host has
    // already failed the pattern.
    return port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535);
}

QByteArray ZQMyHttpConnection::redirectTarget(const QString& remoteHost, const QByteArray& path,
                                              const QList<QPair<QString, QString>>& items) {
    // A target without a scheme makes the client keep the one of its request. The path is added as
    // it is and only the items are encoded: host "h.example:8443", path "/a.js" and the item v =
    // "1 2" give "//h.example:8443/a.js?v=1%202".
    QByteArray target = "//" + remoteHost.toLatin1() + path;
    QList<QByteArray> pairs;
    for (const auto& [name, value] : items)
        pairs.append(encodedForQuery(name) + '=' + encodedForQuery(value));
    if (!pairs.isEmpty())
        target += '?' + pairs.join('&');
    return target;
}

std::optional<QString> ZQMyHttpConnection::analyzeBy(const QString& host) const {
    if (host.isEmpty())
        return std::nullopt;
    // The table is held in a local variable so that the iterator stays valid until the value has
    // been copied out.
    const QHash<QString, QString> local = m_store.localDomains();
    const auto it = local.constFind(host);
    if (it == local.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<ZQSslIdentity> ZQMyHttpConnection::sslIdentityAndCertificates() {
    return m_store.sslIdentityAndCertificates();
}

// The method plays no part in the answer. The remote host is handled before the cache lookup, so
// it is checked and kept even when the request is then answered with a file.
ZQHttpResponse ZQMyHttpConnection::httpResponseForMethod(const QByteArray&,
                                                         const ZQHttpRequestHead& request) {
    const QByteArray path = request.path();
    QList<QPair<QString, QString>> rest;
    // Being optional, this tells a missing item from an empty one: "remoteHost=" is refused with
    // 400 and does not fall back to the host kept earlier. If the item is repeated, the last one
    // counts.
    std::optional<QString> named;
    for (const auto& item : request.queryItems()) {
        if (item.first == QLatin1String("remoteHost"))
            named = item.second;
        else
            rest.append(item);
    }
    QString remoteHost;
    if (named) {
        // A remote host is only ever a host: anything else is refused and not kept.
        if (!isPlainHost(*named))
            return ZQHttpResponse::withStatus(400);
        remoteHost = *named;
        // Later requests that name no host use this one. The current request goes on with its own
        // copy, so another connection naming a different host meanwhile does not change this
        // answer.
        m_store.setRemoteHost(remoteHost);
    } else {
        remoteHost = m_store.remoteHost();
    }

    // A local host name alone is not enough: when the cache has no such file, control falls
    // through to the redirect, so pages can load what has not been cached yet.
    if (const std::optional<QString> folder = analyzeBy(request.host())) {
        const QString subPath = *folder + QString::fromLatin1(path);
        if (const std::optional<QString> file = m_files.filePathWithLocalSubPath(subPath))
            return ZQHttpResponse::file(*file);
    }
    if (remoteHost.isEmpty())
        return ZQHttpResponse::withStatus(404);
    return ZQHttpResponse::redirect(redirectTarget(remoteHost, path, rest));
}

// Goes by the path of the request and not by the kind of response, so a redirect or a 404 for
// "/a.js" also gets "application/javascript". A Content-Type set earlier is replaced.
void ZQMyHttpConnection::preprocessResponse(ZQHttpResponse& response, const ZQHttpRequestHead& request) {
    response.setHeaderField("Content-Type", contentTypeForPath(request.path()));
}
