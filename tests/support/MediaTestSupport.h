#pragma once

#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "media/stats/ZQLiveKitQosHelper.h"
#include "platform/plist/ZQPropertyList.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

// What a media session's statistics need, made of the test environment: a
// logged-in student (4242) in classroom "room-77" whose teacher is user 1, a
// classroom context of its own, sampling counters of its own, a test-data
// folder of its own, a memory figure and a clock the test sets.
struct MediaTestServices {
    MediaTestServices() {
        env.loginInClassroom();
        classroom.setTeacherId(1);
    }

    ZQLiveKitQosHelper::Services services() {
        return {classroom,
                env.qos,
                env.user,
                counters,
                ZQWatchDog(testDataFolder.path()),
                [this] { return memoryMiB; },
                [this] { return qRound64(seconds * 1000); }};
    }

    void loginTeacher() { env.login(4242, ZQUserManager::Teacher); }

    // The test-data file as a tester saves it.
    void writeTestData(const QVariantMap& data) {
        ZQPropertyList::write(QDir(testDataFolder.path()).filePath(ZQWatchDog::BackdoorFileName), data);
    }

    // The classroom context's summary as an object (it empties the stores).
    QJsonObject summary() {
        QJsonObject json;
        for (const auto& [key, value] : classroom.gatherLiveKitInfo())
            json.insert(key, value);
        return json;
    }

    ZQTestEnvironment env;
    ZQClassroomContext classroom{
        std::make_unique<ZQNoAudioFileManager>(),
        {[] { return QStringLiteral("WIFI"); }, [] { return QStringLiteral("Test,1"); }}};
    ZQLiveKitSampleCounters counters;
    QTemporaryDir testDataFolder;
    double memoryMiB = 321;
    double seconds = 1000;
};
