#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// The file a download's body goes to as it arrives. Qt writes a large chunk
// straight to the disk, so only the result of each write tells that the disk
// was full: a file that missed a byte is never kept.
struct ZQCachePartFile {
    explicit ZQCachePartFile(const QString& pattern)
        : file(pattern) {}
    bool append(const QByteArray& bytes) {
        failed = failed || file.write(bytes) != bytes.size();
        return !failed;
    }
    QTemporaryFile file;
    bool failed = false;
};
