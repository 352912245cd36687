/*
 * Flattens a resource list into single files, fetching nested lists on the way. expand goes
 * through the items in order and calls requestContentInJSONURL for each "list" item, which blocks
 * the calling thread in a local event loop until the body has arrived or failed. Nested entries
 * become plain files and are not expanded again.
 */
#include "ZQCacheResourceList.h"

#include "cache/config/ZQCacheTypeModel.h"
#include "cache/download/ZQCDWebAddress.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace ZQCacheResourceList {

namespace {
constexpr int ListTimeoutMs = 60000;
} // namespace

QJsonValue requestContentInJSONURL(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!ZQCDWebAddress::isFetchable(parsed))
        return {};
    // A network client and an event loop of this thread's own, for one read.
    QNetworkAccessManager session;
    QNetworkRequest request(parsed);
    request.setTransferTimeout(ListTimeoutMs);
    QNetworkReply* reply = session.get(request);
    QByteArray body;
    bool tooLong = false;
    const auto take = [&] {
        // Asks for one byte more than the limit allows: a body of 4194304 bytes passes, and byte
        // 4194305 proves it too long and aborts the transfer without reading the rest.
        body += reply->read(MaxListBytes + 1 - body.size());
        if (body.size() > MaxListBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    // Collects what arrived after the last readyRead.
    if (!tooLong)
        take();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered =
        !tooLong && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    delete reply;
    if (!answered)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // A body that is an object yields no entries in expand, since toArray() on it gives an empty
    // array.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QList<QJsonObject> expand(const QJsonArray& list) {
    QList<QJsonObject> files;
    const auto add = [&](const QJsonObject& file) {
        if (ZQCDWebAddress::isFetchable(QUrl(file.value(QLatin1String("url")).toString())))
            files.append(file);
    };
    for (const QJsonValue& element : list) {
        if (!element.isObject())
            continue;
        const std::optional<ZQCacheTypeModel> item = ZQBaseObject::initWithInfo<ZQCacheTypeModel>(element);
        if (item->type == QLatin1String("list")) {
            for (const QJsonValue& url : requestContentInJSONURL(item->url).toArray()) {
                if (url.isString())
                    add({{QStringLiteral("url"), url.toString()},
                         {QStringLiteral("type"), QStringLiteral("unit")},
                         {QStringLiteral("group"), item->group}});
            }
            continue;
        }
        add(element.toObject());
    }
    return files;
}

} // namespace ZQCacheResourceList
