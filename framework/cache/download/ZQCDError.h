#pragma once

#include <QNetworkReply>
#include <QString>

// Why a download or a request to the download manager did not go as asked.
// Errors are values: an operation hands one back, or std::nullopt for none.
struct ZQCDError {
    // The download manager's refusals (codes -1 to -7).
    static constexpr const char* ManagerDomain = "ZQCDErrorDomain";
    // A task's own verdicts.
    static constexpr const char* TaskDomain = "ZQCDTaskError";
    // The HTTP client's errors; the code is a QNetworkReply::NetworkError.
    static constexpr const char* NetworkDomain = "QNetworkReply";
    // What the HTTP client does not judge: the partial file, placing the
    // result, a body shorter than announced, a range the server got wrong.
    static constexpr const char* TransferDomain = "ZQCDTransferError";

    // Codes of the task domain.
    static constexpr int NotStartedCode = -1001;
    // Codes of the transfer domain.
    static constexpr int FileCode = 1;
    static constexpr int IncompleteBodyCode = 2;
    static constexpr int BadRangeCode = 3;
    static constexpr int BadStatusCode = 4;

    QString domain;
    int code = 0;
    QString message;

    static ZQCDError notStarted() {
        return {QString::fromLatin1(TaskDomain), NotStartedCode,
                QStringLiteral("任务未启动, 任务在队列中取消")};
    }
    static ZQCDError transfer(int code, const QString& message) {
        return {QString::fromLatin1(TransferDomain), code, message};
    }
    static ZQCDError network(int code, const QString& message) {
        return {QString::fromLatin1(NetworkDomain), code, message};
    }
    bool isCancellation() const {
        return domain == QLatin1String(NetworkDomain) && code == int(QNetworkReply::OperationCanceledError);
    }

    bool operator==(const ZQCDError& other) const { return domain == other.domain && code == other.code; }
};
