// Reading property lists whose arrays and dictionaries nest deep: libplist
// reads them by recursion, and a binary one's shared values once per
// reference, so the reader measures the nesting and the values first, for
// XML and binary files alike, the binary ones written by Python's plistlib.
#include "platform/plist/ZQPropertyList.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray nestedXml(int levels) {
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)";
    xml += "<dict><key>inner</key>";
    xml += QByteArray("<array>").repeated(levels - 1);
    xml += "<string>deep</string>";
    xml += QByteArray("</array>").repeated(levels - 1);
    xml += "</dict></plist>\n";
    return xml;
}

// A dictionary holding arrays nested `levels - 1` deep, in plistlib's binary form.
std::optional<QByteArray> nestedBinaryByPython(int levels) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import plistlib, sys
levels = int(sys.argv[1])
value = "deep"
for _ in range(levels - 1):
    value = [value]
sys.stdout.buffer.write(plistlib.dumps({"inner": value}, fmt=plistlib.FMT_BINARY))
)"),
                                                      QString::number(levels)});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return std::nullopt;
    return python.readAllStandardOutput();
}

// A binary list of `levels` arrays, each holding `references` references to
// the next one; the last is empty. `loop` makes the last refer to the first.
QByteArray binaryChain(quint32 levels, int references, bool loop = false) {
    constexpr int refSize = 4;
    constexpr int offsetSize = 4;
    QByteArray bytes("bplist00");
    QList<quint32> offsets;
    auto bigEndian = [&bytes](quint64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    for (quint32 i = 0; i < levels; ++i) {
        offsets.append(quint32(bytes.size()));
        const bool last = i + 1 == levels;
        if (last && !loop) {
            bytes.append(char(0xA0));
            continue;
        }
        bytes.append(char(0xA0 | references));
        for (int r = 0; r < references; ++r)
            bigEndian(last ? 0 : i + 1, refSize);
    }
    const quint64 tableAt = quint64(bytes.size());
    for (const quint32 offset : offsets)
        bigEndian(offset, offsetSize);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(offsetSize));
    bytes.append(char(refSize));
    bigEndian(levels, 8);
    bigEndian(0, 8);
    bigEndian(tableAt, 8);
    return bytes;
}

// How many arrays and dictionaries nest in the value.
int depthOf(const QVariant& value) {
    int depth = 0;
    QVariant at = value;
    while (true) {
        if (at.typeId() == QMetaType::QVariantMap) {
            at = at.toMap().value(QStringLiteral("inner"));
        } else if (at.typeId() == QMetaType::QVariantList && !at.toList().isEmpty()) {
            at = at.toList().first();
        } else {
            return depth + (at.typeId() == QMetaType::QVariantList ? 1 : 0);
        }
        ++depth;
    }
}

TEST(ZQPropertyList, NestingDeeperThanTheLimitIsNotRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int limit = ZQPropertyList::MaxNesting;
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;
        int depth; // of what is read; 0 for nothing
    };
    const std::optional<QByteArray> binaryAtLimit = nestedBinaryByPython(limit);
    const std::optional<QByteArray> binaryPastLimit = nestedBinaryByPython(limit + 1);
    if (!binaryAtLimit || !binaryPastLimit)
        GTEST_SKIP() << "Debian's python3 is needed";
    const Case cases[] = {
        {"XML at the limit", nestedXml(limit), limit},
        {"XML one level deeper", nestedXml(limit + 1), 0},
        {"XML a million levels deep", nestedXml(1000000), 0},
        {"binary at the limit", binaryAtLimit, limit},
        {"binary one level deeper", binaryPastLimit, 0},
        {"binary arrays at the limit", binaryChain(limit, 1), limit},
        {"binary arrays a million levels deep", binaryChain(1000000, 1), 0},
        // Every array refers twice to the next: read as 2^levels arrays.
        {"binary shared arrays read as a few values", binaryChain(12, 2), 12},
        {"binary shared arrays read as more values than memory holds", binaryChain(limit, 2), 0},
        {"binary arrays in a loop", binaryChain(3, 1, true), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("nested.plist"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*c.bytes);
        file.close();
        const QVariant read = ZQPropertyList::read(path);
        if (c.depth == 0) {
            EXPECT_FALSE(read.isValid());
        } else {
            ASSERT_TRUE(read.isValid());
            EXPECT_EQ(depthOf(read), c.depth);
        }
    }
}

TEST(ZQPropertyList, WhatIsWrittenReadsBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("UserInfo.plist"));
    const QVariantMap written{{"uid", qint64(5000000007)},
                              {"name", QStringLiteral("学生")},
                              {"flags", QVariantList{true, 1.5, QVariantMap{{"x", qint64(-1)}}}}};
    ASSERT_TRUE(ZQPropertyList::write(path, written));
    EXPECT_EQ(ZQPropertyList::read(path).toMap(), written);
}

} // namespace
