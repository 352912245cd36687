#pragma once

#include <QString>
#include <memory>

class ZQChooseEpManager;
class ZQJSNativeDispatcherResultEvent;

// What a classroom page hears of the endpoint choice ("nativeDispatcherResult"):
// every success, and a failure only once until the next success or until the
// choice is started again.
class ZQChooseEpNotice {
public:
    // One report of the choice, as the manager holds it.
    struct Result {
        quint64 contextType = 0; // ZQChooseEpManager::ContextType
        QString bestEp;
        double bestEpTime = 0; // milliseconds
        qint64 nodeType = 0;
        QString nodeUrl;

        static Result of(const ZQChooseEpManager& manager);
    };

    // A started or restarted choice: its first failure is told again.
    void reopen() { m_isCanSendToWeb = true; }
    bool isCanSendToWeb() const { return m_isCanSendToWeb; }

    // The page event for the report, or none when the page is not told (a
    // failure already told, a re-ping report or anything else).
    std::shared_ptr<ZQJSNativeDispatcherResultEvent> eventFor(const Result& result);

private:
    bool m_isCanSendToWeb = false;
};
