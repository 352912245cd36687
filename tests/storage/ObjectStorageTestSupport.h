#pragma once

#include "LocalPlatform.h"
#include "ObjectStorageStandIn.h"
#include "TestSupport.h"
#include "platform/threading/ZQMainThread.h"
#include "storage/ZQOSSError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// What a put's callback received, and where.
struct PutOutcome {
    std::atomic<int> calls = 0; // counted last, so the rest is written when it rises
    bool success = false;
    std::optional<ZQOSSError> error;
    bool onMainThread = false;
    QThread* thread = nullptr;
};

// A local object-storage stand-in and a folder for the files to put.
class ObjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        ASSERT_TRUE(folder.isValid());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A finish callback that notes its calls.
    static std::function<void(bool)> noting(const std::shared_ptr<PutOutcome>& outcome) {
        return [outcome](bool success) {
            outcome->success = success;
            outcome->onMainThread = ZQMainThread::isMainThread();
            outcome->thread = QThread::currentThread();
            ++outcome->calls;
        };
    }
    static std::function<void(const std::optional<ZQOSSError>&)>
    notingError(const std::shared_ptr<PutOutcome>& outcome) {
        return [outcome](const std::optional<ZQOSSError>& error) {
            outcome->success = !error;
            outcome->error = error;
            outcome->onMainThread = ZQMainThread::isMainThread();
            outcome->thread = QThread::currentThread();
            ++outcome->calls;
        };
    }

    // Waits for the first call, then a little more to catch a second one.
    static bool waitForCall(const std::shared_ptr<PutOutcome>& outcome, int timeoutMs = 10000) {
        const bool called = TestSupport::waitFor([&] { return outcome->calls > 0; }, timeoutMs);
        TestSupport::watchSpan(100);
        return called;
    }

    LocalPlatform platform;
    ObjectStorageStandIn storage{platform};
    QTemporaryDir folder;
};
