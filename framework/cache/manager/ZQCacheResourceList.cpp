#include "ZQCacheResourceList.h"

#include "cache/config/ZQCacheTypeModel.h"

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
    if (!parsed.isValid() || parsed.isRelative())
        return {};
    // A network client and an event loop of this thread's own, for one read.
    QNetworkAccessManager session;
    QNetworkRequest request(parsed);
    request.setTransferTimeout(ListTimeoutMs);
    QNetworkReply* reply = session.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const bool answered =
        reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status <= 299));
    delete reply;
    if (!answered)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QList<QJsonObject> expand(const QJsonArray& list) {
    QList<QJsonObject> files;
    const auto add = [&](const QJsonObject& file) {
        if (!file.value(QLatin1String("url")).toString().isEmpty())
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
