#pragma once

#include <QString>

class QFont;
class ZQRoleSource;

// The role-specific string tables: "Tandeo" + table name + "_T" for a teacher,
// "_S" for anyone else. The role is asked at every lookup, so texts follow a
// change of user at once. A key the table lacks answers the key itself.
// Lookups are safe on any thread.
namespace ZQLocalize {

QString localizeStringBy(const ZQRoleSource& role, const QString& key, const QString& table);

QString localizeTips(const ZQRoleSource& role, const QString& key);
QString localizeStates(const ZQRoleSource& role, const QString& key);
QString localizeCommon(const ZQRoleSource& role, const QString& key);
QString settingTitle(const ZQRoleSource& role, const QString& key);
QString helpTitle(const ZQRoleSource& role, const QString& key);
QString cardName(const ZQRoleSource& role, const QString& key);
QString chatTitle(const ZQRoleSource& role, const QString& key);

} // namespace ZQLocalize

namespace CopyWriter {

// The key with a role prefix, looked up in the table "TandeoStrings": a
// teacher's key gets "s_", anyone else's "t_".
QString zq_copyWriterWithKey(const ZQRoleSource& role, const QString& key);

} // namespace CopyWriter

namespace MD5 {

// Name of a web-cache file: the lower-case hexadecimal MD5 of the UTF-8 text
// after its first "://", so both schemes of one address share a name.
QString md5(const QString& text);

} // namespace MD5

namespace Size {

// Height of the text wrapped within `width` at word boundaries, a word wider
// than a line breaking between characters (ZQWrappedText).
qreal zq_heightWithFont(const QString& text, const QFont& font, qreal width);

} // namespace Size

// Custom URL schemes that pages use in place of "http" and "https".
extern QString ZQZDCustomHttp;
extern QString ZQZDCustomHttps;

namespace RestoreScheme {

// Replaces every ZQZDCustomHttp by "http" when the text contains it, otherwise
// every ZQZDCustomHttps by "https"; other texts come back unchanged.
QString zq_restoreScheme(const QString& text);

} // namespace RestoreScheme
