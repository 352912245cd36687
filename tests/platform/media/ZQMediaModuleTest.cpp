/*
 * Checks that the media module, and Qt Multimedia with it, is loaded on first use, once for all
 * threads, and that the program copes without it. The first test needs a process in which nothing
 * has asked for devices yet, and it leaves the module loaded. The case without a module therefore
 * runs in a child process: one test prepares a folder holding just the library and starts this
 * program again, and the disabled test at the end makes the checks there.
 */
#include "platform/media/ZQMediaModule.h"
#include "LogCapture.h"
#include "classroom/audio/ZMKAudioPlayer.h"
#include "network/device/AudioDeviceMac.h"
#include "network/device/ZQCameraDeviceInfo.h"
#include "platform/media/ZQMediaDevices.h"
#include "platform/rtc/local/ZQRtcAudioClip.h"
#include "platform/rtc/local/ZQRtcLocalDevices.h"
#include "speech/capture/ZQAudioCaptureDeviceFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// This program links neither the media module nor Qt Multimedia: what of them
// is in the process came through the library's loader.
namespace {

// Looks for the name in the list of files mapped into this process, which Linux keeps in
// /proc/self/maps. It also answers false when that list cannot be read.
bool mapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(maps.readAll()).contains(name);
}

} // namespace

TEST(ZQMediaModule, QtMultimediaComesInWithTheFirstDeviceListFromAnyThread) {
    ASSERT_FALSE(mapped(QStringLiteral("libQt6Multimedia"))) << "the program starts without Qt Multimedia";
    ASSERT_FALSE(mapped(QString::fromLatin1(ZQMediaModule::FileName)));

    // The local engine lists devices on its own thread while the page may
    // ask on the main one: all of them get the one module.
    std::vector<ZQMediaDevices*> seen(6, nullptr);
    // The vector has its full size before the threads start and each thread writes its own
    // element, so no lock is needed; the joins below make the results visible here.
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            ZQMediaDevices& devices = ZQMediaDevices::system();
            devices.audioInputs();
            seen[i] = &devices;
        });
    for (std::thread& thread : threads)
        thread.join();
    ZQCameraDeviceInfo::captureDeviceCount();

    EXPECT_TRUE(mapped(QString::fromLatin1(ZQMediaModule::FileName)));
    EXPECT_TRUE(mapped(QStringLiteral("libQt6Multimedia")));
    // The list that the threads received is the very part held by the shared module, not a
    // separate object.
    EXPECT_EQ(seen.front(), ZQMediaModule::shared().part<ZQMediaDevices>());
    for (ZQMediaDevices* devices : seen)
        EXPECT_EQ(devices, seen.front());
}

TEST(ZQMediaModule, AModuleThatCannotBeUsedGivesNoPartsAndSaysSoOnce) {
    // A real library from the module's own folder: it can be loaded but lacks the entry function,
    // so this case gets past opening and fails at the lookup.
    const QString library = QFileInfo(ZQMediaModule::defaultPath()).absolutePath() + "/libTandeo.so";
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"missing file", "/nonexistent/libTandeoMedia.so", "No such file"},
        {"library without the entry", library, ZQMediaModule::EntryName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList criticalMessages;
        {
            // Declared before the module, so the capture outlives it and also catches messages
            // from its destructor.
            TestSupport::LogCapture log;
            ZQMediaModule module(c.path);
            // A failed load and two requests for parts, yet the count below allows a single
            // message for all three.
            EXPECT_FALSE(module.load());
            EXPECT_EQ(module.part<ZQMediaDevices>(), nullptr);
            EXPECT_EQ(module.part<ZQRtcLocalMedia>(), nullptr);
            criticalMessages = log.texts(QtCriticalMsg);
        }
        // Asserted before front() is used, which must not be called on an empty list.
        ASSERT_EQ(criticalMessages.size(), 1) << criticalMessages.join('\n').toStdString();
        EXPECT_TRUE(criticalMessages.front().contains(c.path));
        EXPECT_TRUE(criticalMessages.front().contains(QLatin1String(c.reason)))
            << criticalMessages.front().toStdString();
    }
}

TEST(ZQMediaModule, WithoutTheModuleTheProgramSeesAMachineWithoutDevices) {
    // The library alone in a folder, found before the build's through the
    // loader's search path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString library = QFileInfo(ZQMediaModule::defaultPath()).absolutePath() + "/libTandeo.so";
    // Only the library is linked into the folder. The module is looked for beside the library, so
    // it will not be found there.
    ASSERT_TRUE(QFile::link(library, dir.filePath("libTandeo.so")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader reads this variable when a process starts, so setting it here could not affect
    // the running program; the child gets it in a copy of the environment.
    environment.insert("LD_LIBRARY_PATH", dir.path());
    child.setProcessEnvironment(environment);
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ZQMediaModule.DISABLED_WithoutTheModule", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output =
        QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test also ends with 0. This line
    // shows that the one test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The child asks for cameras, audio devices, a clip and a player, but the failed opening is
    // reported just once.
    EXPECT_EQ(output.count(QStringLiteral("cannot be opened")), 1) << output.toStdString();
}

TEST(ZQMediaModule, DISABLED_WithoutTheModule) {
    // Confirms that the child runs with the linked library; with the build's own folder in use,
    // the module would load and the checks below would see the real machine.
    ASSERT_TRUE(ZQMediaModule::defaultPath().startsWith(qEnvironmentVariable("LD_LIBRARY_PATH") + '/'));

    EXPECT_EQ(ZQCameraDeviceInfo::captureDeviceCount(), 0);
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForIndex(0).isNull());
    AudioDeviceMac audio(1);
    EXPECT_EQ(audio.RecordingDevices(), 0);
    EXPECT_EQ(audio.PlayoutDevices(), 0);

    const QString testPattern = QString::fromLatin1(ZQRtc::TestPatternCameraId);
    // The camera list is not empty without the module: the built-in test pattern remains, alone,
    // and is also the default.
    ASSERT_EQ(ZQRtcLocalDevices::list(ZQRtc::DeviceKind::Camera).size(), 1);
    EXPECT_EQ(ZQRtcLocalDevices::list(ZQRtc::DeviceKind::Camera).front().id, testPattern);
    EXPECT_EQ(ZQRtcLocalDevices::defaultId(ZQRtc::DeviceKind::Camera), testPattern);
    EXPECT_TRUE(ZQRtcLocalDevices::list(ZQRtc::DeviceKind::Microphone).isEmpty());
    EXPECT_EQ(ZQRtcLocalDevices::defaultId(ZQRtc::DeviceKind::Speaker), "");
    EXPECT_EQ(ZQRtcLocalMedia::system(), nullptr);

    ZQRtcAudioClip clip(QStringLiteral("/nonexistent.wav"), 1);
    QSignalSpy failed(&clip, &ZQRtcAudioClip::failed);
    clip.start();
    // The failure is signalled inside start() itself, as no event loop runs between the call and
    // this check.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(clip.isReady());

    // The factory call returns a function, and the second pair of parentheses calls it to make the
    // device. A device object is made even without the module; the failure shows in open().
    const std::unique_ptr<ZQAudioCaptureDevice> microphone = ZQAudioCaptureDeviceFactory::systemDefault()();
    ASSERT_TRUE(microphone);
    ZQAudioFormatDescription format;
    format.sampleRate = 16000;
    format.channelsPerFrame = 1;
    format.bitsPerChannel = 16;
    format.isSignedInteger = true;
    const std::optional<ZQAudioCaptureError> opened = microphone->open(format, 1024, 3, {});
    // open() returns an error or nothing, so a filled optional here means that opening failed.
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->code, ZQAudioCaptureError::NoInputDevice);
    // start() answers true even after the failed open, so isRunning() is what tells that no
    // capture is going on.
    EXPECT_TRUE(microphone->start());
    EXPECT_FALSE(microphone->isRunning());

    QTemporaryDir dir;
    QFile sound(dir.filePath("a.wav"));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    // The file exists, so the refusals below do not come from a missing path.
    sound.write("RIFF....WAVE");
    sound.close();
    const QUrl url = QUrl::fromLocalFile(sound.fileName());
    EXPECT_EQ(ZMKAudioPlayer::createPlayer(url), nullptr);
    ZMKAudioPlayer player;
    player.playItemAt(url);
    EXPECT_FALSE(player.isPlaying());
}
