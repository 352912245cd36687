#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// What a transfer leaves for a later one to continue it: which address, how
// many bytes the partial file held when it was written, the full length, and
// the validators the server gave. Kept as JSON in "resume.dat"; the partial
// file itself lies beside it in the "tmp" folder, and its length is where a
// later transfer continues.
struct ZQCDResumeRecord {
    static constexpr int Version = 1;

    // The request's URL, encoded.
    QByteArray url;
    qint64 received = 0;
    // -1: the server did not say.
    qint64 total = -1;
    // As the server sent them, quotes and all.
    QByteArray etag;
    QByteArray lastModified;

    // Only a strong ETag may stand in If-Range.
    bool hasStrongETag() const;
    // The If-Range value: the strong ETag, else the Last-Modified date;
    // empty when neither is there, and a range cannot be asked for safely.
    QByteArray ifRange() const;

    QByteArray toJson() const;
    // Nothing for data that is not a record of this version: not JSON, a
    // field missing or of the wrong kind, counts out of range.
    static std::optional<ZQCDResumeRecord> fromJson(const QByteArray& data);
};

// A "Content-Range" of a 206 answer: "bytes <first>-<last>/<complete>".
struct ZQCDContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 complete = 0;

    // Nothing for anything but a satisfied byte range of a known complete
    // length, with first <= last < complete.
    static std::optional<ZQCDContentRange> parse(const QByteArray& header);
};
