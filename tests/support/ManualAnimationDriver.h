#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

// Drives this thread's Qt animations by a time that moves only when the test
// steps it, in frames of 16 ms; installed for its own lifetime.
class ManualAnimationDriver : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    qint64 elapsed() const override { return m_elapsed; }

    // Lets started animations register, then plays `ms` of them.
    void play(qint64 ms) {
        QCoreApplication::processEvents();
        for (qint64 done = 0; done < ms; done += 16) {
            m_elapsed += qMin<qint64>(16, ms - done);
            advance();
            QCoreApplication::processEvents();
        }
    }

private:
    qint64 m_elapsed = 0;
};
