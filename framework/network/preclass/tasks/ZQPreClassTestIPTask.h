#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

// The client's public address and its resolver's address, as an outside echo
// page prints them: {"ip", "dns"}, both empty when the page cannot be had or
// read.
class ZQPreClassTestIPTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 20000;
    static constexpr int RequestTimeoutMs = 15000;

    explicit ZQPreClassTestIPTask(QUrl echoPage = configuredEchoPage(), int timeoutMs = DefaultTimeoutMs,
                                  int requestTimeoutMs = RequestTimeoutMs, QObject* parent = nullptr,
                                  ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQPreClassTestIPTask() override;

    // The echo page of the settings.
    static QUrl configuredEchoPage();
    // The two addresses of the page's body: the text after "<b>Client IP:</b>"
    // and after "<b>DNS IP:</b>", each up to the next "<br/>" and trimmed.
    // A body that is not UTF-8 or lacks the resolver's line gives both empty.
    static QVariantMap resultForBody(const QByteArray& body);

protected:
    void startTest() override;
    QVariantMap failureResult() const override { return resultForBody(QByteArray()); }
    void stopTest() override;

private:
    QUrl m_echoPage;
    int m_requestTimeoutMs;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
};
