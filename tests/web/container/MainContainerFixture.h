/*
 * Gives tests a main web container that shows real pages from a local server, with fakes that
 * record what it asks for. SetUp builds the platform, settings, environment and profile, but no
 * container: a test must call make before evaluate, results or waitForPath, which go through the
 * container's page. The effects are then read from shared members: calls for service requests,
 * classroomWindows and window for classroom windows, and the environment's qos sink for trace
 * records.
 */
#pragma once

// The main web container in the real embedded browser against the local
// platform: a fresh environment per case, an off-the-record browser profile,
// and fakes for the services and the native classroom window.
#include "CacheTestSupport.h"
#include "ClassRoomTestSupport.h"
#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "platform/settings/ZQSettings.h"
#include "web/container/ZQMainWebPage.h"
#include "web/container/ZQMainWebViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

class FakeClassroomWindow : public QWidget, public ZQMathViewController {
public:
    explicit FakeClassroomWindow(const QString& url)
        : m_url(url) {}
    QString rootUrl() const override { return m_url; }
    QString classroomId() const override { return "42"; }
    void setZqContentSize(const QSize&) override {}
    void setDismissBlock(DismissBlock block) override { dismiss = std::move(block); }
    void setDownloadBlock(DownloadBlock block) override { download = std::move(block); }
    // Reports the exit through the dismiss block with the fixed id "42", before returning. Without
    // a block nothing happens, and the widget neither closes nor deletes itself.
    void userExit() override {
        if (dismiss)
            dismiss(classroomId());
    }
    void addHttpServerScript(bool add) override { httpServerScripts << add; }
    QWidget* widget() override { return this; }
    DismissBlock dismiss;
    DownloadBlock download;
    QList<bool> httpServerScripts;

private:
    QString m_url;
};

// Services that record what the container asks of them.
class FakeServices : public ZQMainWebServices {
public:
    void startOutsideProbe(QWebEngineView*) override { calls << "startOutside"; }
    void stopOutsideProbe() override { calls << "stopOutside"; }
    void outsidePollingRun(QWebEngineView*) override { calls << "outside"; }
    void insidePollingRun(QWebEngineView*) override { calls << "inside"; }
    // Not recorded in calls. Unless a test sets dnsCheck, the returned restart does nothing and
    // finished is never called, so no check ever completes.
    DnsRestart makeDnsCheck(bool teacher, qint64 line, DnsFinished finished) override {
        return dnsCheck ? dnsCheck(teacher, line, std::move(finished)) : DnsRestart([](qint64) {});
    }
    void ensureQosManager() override { calls << "qos"; }

    QStringList calls;
    std::function<DnsRestart(bool, qint64, DnsFinished)> dnsCheck;
};

class MainContainer : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform must run first, as the settings are made from its overrides. If it fails,
        // the test body is skipped but TearDown still runs, which is harmless with the pointers
        // still null.
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides("login.html"));
        env = std::make_unique<ZQTestEnvironment>();
        classRoom = std::make_unique<ClassRoomTestServices>(*env);
        cache = std::make_unique<CacheTestServices>(env->qos);
        profile = new QWebEngineProfile(); // off the record: nothing persists
    }
    void TearDown() override {
        // The container goes before the profile, because a web page must not outlive the profile
        // it was made with.
        delete container;
        delete profile;
        classRoom.reset();
    }

    // The values are matched by position, so their order must follow ZQMainWebContext. It
    // dereferences what SetUp made and cannot be used earlier.
    ZQMainWebContext context() {
        return {env->user, env->route,        env->notifications,  env->qos,     ZQSettings::shared(),
                services,  env->preClassTest, classRoom->services, cache->index, cache->localServer};
    }
    // The trace records the page states made.
    QStringList traceRecords() const {
        QStringList records;
        for (const RecordingQosSink::Entry& entry : env->qos.entries()) {
            if (entry.subEvent != "REALTIME_SYSTEM_TRACE")
                continue;
            // A trace with lineNumber 2 becomes "REALTIME_SYSTEM_TRACE 2"; entries of other
            // sub-events are skipped above.
            records << entry.subEvent + " " +
                           entry.params.value("extra").toObject().value("lineNumber").toVariant().toString();
            EXPECT_FALSE(entry.params.value("network_type").toString().isEmpty());
        }
        return records;
    }

    // Makes the container and loads its start page; prepare runs before the load.
    template <class Container = ZQMainWebViewController>
    void make(const QString& start, const std::function<void(Container*)>& prepare = {}) {
        auto* made = new Container(start, context(), profile);
        container = made;
        if (prepare)
            prepare(made);
        // Set after prepare but before the view loads, so a page that opens a classroom at once
        // already gets the fake. window points to the latest one only, while classroomWindows
        // keeps each URL in order.
        container->setMathViewControllerFactory([this](const QString& url) {
            classroomWindows << url;
            window = new FakeClassroomWindow(url);
            return window;
        });
        container->resize(800, 600);
        container->ensureViewLoaded();
    }
    QJsonValue evaluate(const QString& script) {
        bool done = false;
        QVariant result;
        container->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(TestSupport::waitFor([&] { return done; }));
        // The script should yield JSON text. The brackets let a bare value parse too, since a
        // document is read here as an array: "5" becomes [5] and gives 5, and an empty result
        // gives an undefined value.
        return QJsonDocument::fromJson(("[" + result.toString().toUtf8() + "]")).array().first();
    }
    QJsonObject results() { return evaluate("JSON.stringify(window.results || null)").toObject(); }
    bool waitForPath(const QString& path, int timeoutMs = 20000) {
        // The path alone is not enough, as the URL can change while the page is still loading.
        // Host and query are not compared.
        return TestSupport::waitFor(
            [&] { return container->page()->url().path() == path && !container->page()->isLoading(); },
            timeoutMs);
    }

    LocalPlatform platform;
    PlatformApi api{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    std::unique_ptr<ClassRoomTestServices> classRoom;
    std::unique_ptr<CacheTestServices> cache;
    QWebEngineProfile* profile = nullptr;
    FakeServices services;
    // Refers into services, so it must be declared after it.
    QStringList& calls = services.calls;
    QStringList classroomWindows;
    FakeClassroomWindow* window = nullptr;
    ZQMainWebViewController* container = nullptr;
};
