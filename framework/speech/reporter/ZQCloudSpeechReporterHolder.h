#pragma once

#include "ZQCloudSpeechReporter.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Holds the process's current speech reporter, made on first use. When it is
// discarded (an evaluator goes away) the next use makes a new one, while the
// old one finishes the recordings it has queued and then goes. Main thread.
class ZQCloudSpeechReporterHolder : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<ZQCloudSpeechReporter*()>;

    explicit ZQCloudSpeechReporterHolder(Factory factory, QObject* parent = nullptr);
    // Reporters still working are dropped with it.
    ~ZQCloudSpeechReporterHolder() override;

    ZQCloudSpeechReporter& sharedInstance();
    void destroyInstance();
    // The current reporter, if one is made.
    ZQCloudSpeechReporter* current() const { return m_current; }

private:
    Factory m_factory;
    QPointer<ZQCloudSpeechReporter> m_current;
};
