#pragma once

#include <QString>
#include <functional>

// The scoring service's settings of one evaluator and the id of its current
// evaluation.
class ZQCloudSpeechConfiguration {
public:
    // The machine's speech device id (ZQCloudSpeechUtility::uuidForDevice).
    using DeviceId = std::function<QString()>;

    // The service's base address defaults to the build's setting; the
    // application id stays empty until set (configuredAppId() gives the
    // build's).
    explicit ZQCloudSpeechConfiguration(DeviceId deviceId);

    // The build's settings "speech/server" (without a trailing slash) and
    // "speech/appId".
    static QString configuredServer();
    static QString configuredAppId();

    QString appId() const { return m_appId; }
    void setAppId(const QString& appId) { m_appId = appId; }
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }
    QString cloudServer() const { return m_cloudServer; }
    void setCloudServer(const QString& cloudServer) { m_cloudServer = cloudServer; }
    // Seconds.
    double connectTimeoutInterval() const { return m_connectTimeoutInterval; }
    void setConnectTimeoutInterval(double seconds) { m_connectTimeoutInterval = seconds; }
    double processTimeoutInterval() const { return m_processTimeoutInterval; }
    void setProcessTimeoutInterval(double seconds) { m_processTimeoutInterval = seconds; }
    QString trackId() const { return m_trackId; }
    void setTrackId(const QString& trackId) { m_trackId = trackId; }

    // A new track id, "<user id>|<MD5 of a new lower-case UUID>"; an empty
    // user id becomes the device id first.
    void refreshTrackId();
    // 32 lower-case hexadecimal characters of the MD5 of the text's UTF-8 bytes.
    static QString MD5(const QString& text);

private:
    DeviceId m_deviceId;
    QString m_appId;
    QString m_userId;
    QString m_cloudServer;
    double m_connectTimeoutInterval = 20;
    double m_processTimeoutInterval = 30;
    QString m_trackId;
};
