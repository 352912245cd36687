#include "ZQLogging.h"

#include <QDir>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace ZQLogging {
namespace {

std::shared_ptr<spdlog::logger>& programLogger() {
    static std::shared_ptr<spdlog::logger> logger;
    return logger;
}

spdlog::level::level_enum levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return spdlog::level::debug;
    case QtInfoMsg:
        return spdlog::level::info;
    case QtWarningMsg:
        return spdlog::level::warn;
    case QtCriticalMsg:
        return spdlog::level::err;
    case QtFatalMsg:
        return spdlog::level::critical;
    }
    return spdlog::level::info;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const auto& logger = programLogger()) {
        const char* category = context.category ? context.category : "default";
        logger->log(levelOf(type), "[{}] {}", category, message.toStdString());
        if (type == QtFatalMsg) {
            logger->flush();
            std::abort();
        }
    }
}

} // namespace

void setup(const QString& folder) {
    static QMutex lock;
    QMutexLocker locker(&lock);
    if (programLogger())
        return;
    QDir().mkpath(folder);
    // The sink drops old files only when a run goes past midnight, and only
    // those of the days in a row before it: most runs end the same day.
    removeOldFiles(folder, QDate::currentDate());
    const std::string base = QDir(folder).filePath(QStringLiteral("tandeo.log")).toStdString();
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    // A new file every day at midnight.
    auto daily = std::make_shared<spdlog::sinks::daily_file_sink_mt>(base, 0, 0, false, uint16_t(KeptDays));
    auto logger = std::make_shared<spdlog::logger>("tandeo", spdlog::sinks_init_list{console, daily});
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::warn);
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
    programLogger() = logger;
    qInstallMessageHandler(handleMessage);
}

void removeOldFiles(const QString& folder, QDate today) {
    // The sink's names: "tandeo_2024-05-31.log".
    static const QRegularExpression daily(QStringLiteral("^tandeo_(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    QDir dir(folder);
    QMap<QDate, QString> files;
    const QStringList names = dir.entryList({QStringLiteral("tandeo_*.log")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = daily.match(name);
        const QDate day = QDate::fromString(match.captured(1), Qt::ISODate);
        if (match.hasMatch() && day.isValid())
            files.insert(day, name);
    }
    // Today's file is always one of those kept, whatever other dates a clock
    // set wrong once gave.
    files.remove(today);
    const QStringList oldestFirst = files.values();
    for (qsizetype i = 0; i < oldestFirst.size() - (KeptDays - 1); ++i)
        dir.remove(oldestFirst.at(i));
}

void flush() {
    if (const auto& logger = programLogger())
        logger->flush();
}

} // namespace ZQLogging
