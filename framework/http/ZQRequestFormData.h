/*
 * Carries the bytes and header texts that multipartBody writes for one file; there are no setters
 * for the single values.
 */
#pragma once

#include <QByteArray>
#include <QString>

// One file part of a multipart body.
class ZQRequestFormData {
public:
    // The three texts share one type, so swapped arguments still compile and end up in the wrong
    // header field.
    ZQRequestFormData(QByteArray data, QString name, QString filename, QString mimeType)
        : m_data(std::move(data))
        , m_name(std::move(name))
        , m_filename(std::move(filename))
        , m_mimeType(std::move(mimeType)) {}

    static ZQRequestFormData formDataWithData(QByteArray data, QString name, QString filename,
                                              QString mimeType) {
        return ZQRequestFormData(std::move(data), std::move(name), std::move(filename), std::move(mimeType));
    }

    const QByteArray& data() const { return m_data; }
    const QString& name() const { return m_name; }
    const QString& filename() const { return m_filename; }
    const QString& mimeType() const { return m_mimeType; }

private:
    QByteArray m_data;
    QString m_name;
    QString m_filename;
    QString m_mimeType;
};
