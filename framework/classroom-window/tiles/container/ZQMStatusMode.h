#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

// One status card of a tile: a picture with a title and a subtitle (which may
// be empty) that cover the video while the camera is off or the device is
// too weak. A null text stands for a card without that line.
class ZQMStatusMode {
public:
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QPixmap imgStatus() const { return m_imgStatus; }
    void setImgStatus(const QPixmap& image) { m_imgStatus = image; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

private:
    QString m_title;
    QPixmap m_imgStatus;
    QString m_subtitle;
};

// The cards of a tile by the decimal text of their status bit: "4" camera
// off, "1" limited device.
using ZQMStatusTable = QMap<QString, ZQMStatusMode>;
