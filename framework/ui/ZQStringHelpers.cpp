/*
 * Looks up interface texts in JSON resource tables and offers small string helpers for hashing,
 * measuring and link schemes. The role picks the table in ZQLocalize and the key prefix in
 * CopyWriter; both end in lookup, which loads a table on first use and keeps it for the life of
 * the process. A mutex guards that shared cache.
 */
#include "ZQStringHelpers.h"

#include "ZQWrappedText.h"
#include "session/ZQRoleSource.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

QString ZQZDCustomHttp = QStringLiteral("zqhttp");
QString ZQZDCustomHttps = QStringLiteral("zqhttps");

namespace {

using StringTable = QHash<QString, QString>;

QMutex& tablesMutex() {
    static QMutex mutex;
    return mutex;
}

// A file that does not open, or JSON that does not parse, gives an empty table, for which lookup
// answers with the key.
StringTable loadTable(const QString& fileName) {
    StringTable table;
    QFile file(QStringLiteral(":/tandeo/strings/%1.json").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

QString lookup(const QString& fileName, const QString& key) {
    static QHash<QString, StringTable> tables;
    QMutexLocker locker(&tablesMutex());
    // The lock covers loading too, so two threads cannot load the same table at once. An empty
    // table is kept like any other, so a failed file is not tried again.
    auto it = tables.find(fileName);
    if (it == tables.end())
        it = tables.insert(fileName, loadTable(fileName));
    const auto entry = it->constFind(key);
    return entry == it->constEnd() ? key : *entry;
}

} // namespace

namespace ZQLocalize {

QString localizeStringBy(const ZQRoleSource& role, const QString& key, const QString& table) {
    // For a teacher, "TipStrings" leads to TandeoTipStrings_T.json; otherwise to
    // TandeoTipStrings_S.json.
    const QString suffix = role.isTeacher() ? QStringLiteral("_T") : QStringLiteral("_S");
    return lookup(QStringLiteral("Tandeo") + table + suffix, key);
}

QString localizeTips(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("TipStrings"));
}
QString localizeStates(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("StateString"));
}
QString localizeCommon(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("CommonString"));
}
QString settingTitle(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("SettingString"));
}
QString helpTitle(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("HelpString"));
}
QString cardName(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("CardName"));
}
QString chatTitle(const ZQRoleSource& role, const QString& key) {
    return localizeStringBy(role, key, QStringLiteral("ChatBox"));
}

} // namespace ZQLocalize

namespace CopyWriter {

QString zq_copyWriterWithKey(const ZQRoleSource& role, const QString& key) {
    const QString prefix = role.isTeacher() ? QStringLiteral("s_") : QStringLiteral("t_");
    // A missing entry comes back with its prefix, not as the bare key.
    return lookup(QStringLiteral("TandeoStrings"), prefix + key);
}

} // namespace CopyWriter

namespace MD5 {

QString md5(const QString& text) {
    // The scheme is left out of the hash, so the same address under http and https gives the same
    // result. Text without "://" is hashed whole.
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    const QString rest = separator < 0 ? text : text.mid(separator + 3);
    return QString::fromLatin1(QCryptographicHash::hash(rest.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace MD5

namespace Size {

qreal zq_heightWithFont(const QString& text, const QFont& font, qreal width) {
    return ZQWrappedText(text, font, width).size().height();
}

} // namespace Size

namespace RestoreScheme {

QString zq_restoreScheme(const QString& text) {
    QString restored = text;
    // An empty prefix would be found in any text, hence the check. With the initial values this
    // branch also handles the longer scheme: replacing "zqhttp" inside "zqhttps" leaves "https".
    if (!ZQZDCustomHttp.isEmpty() && text.contains(ZQZDCustomHttp))
        return restored.replace(ZQZDCustomHttp, QStringLiteral("http"));
    if (!ZQZDCustomHttps.isEmpty() && text.contains(ZQZDCustomHttps))
        return restored.replace(ZQZDCustomHttps, QStringLiteral("https"));
    return text;
}

} // namespace RestoreScheme
