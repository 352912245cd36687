#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>

// The program's holder of the machine's location, country, city, public
// address and network provider. No location source runs on this platform, so
// the coordinate stays (0, 0) and the texts absent unless something sets them.
// Readers on any thread get whole copies.
class ZQLocationManager {
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };

    ZQLocationManager() = default;
    ZQLocationManager(const ZQLocationManager&) = delete;
    ZQLocationManager& operator=(const ZQLocationManager&) = delete;

    static ZQLocationManager& sharedInstance();
    // Whether location can be asked for: never here, there is no location service.
    static bool canLocation();

    // Returns a token for this request; nothing delivers fixes on this platform.
    QString startLocation();
    // Forgets the token; an unknown token does nothing.
    void stopLocation(const QString& token);
    bool isUpdating() const;

    // The correction added to a reported coordinate: none.
    static Coordinate getDelta(const Coordinate& location);
    // Takes "ip" and "isp" from the answer's "data" object; an answer without
    // one makes both absent.
    void onIpAndIspCallBack(const QByteArray& data);

    Coordinate locCoordinate() const;
    void setLocCoordinate(const Coordinate& coordinate);
    QString locCountry() const;
    void setLocCountry(const QString& country);
    QString locCity() const;
    void setLocCity(const QString& city);
    QString clientIp() const;
    void setClientIp(const QString& ip);
    QString clientIsp() const;
    void setClientIsp(const QString& isp);

private:
    mutable QMutex m_mutex;
    Coordinate m_locCoordinate;
    QString m_locCountry;
    QString m_locCity;
    QString m_clientIp;
    QString m_clientIsp;
    QSet<QString> m_tokenSet;
};
