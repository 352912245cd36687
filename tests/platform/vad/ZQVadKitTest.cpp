/*
 * Checks a voice detector's tuning file and the C-style calls that use it. A tuning is serialised
 * to ten bytes and parsed back, then damaged in several ways that must be refused. For the
 * detector, a fixture writes such a file to a temporary folder and puts its path into the JSON
 * given to chivox_vad_new. The handle then goes through start, feed, stop and delete, with misuse
 * answered by -1 and creation failure by a null handle.
 */
#include "platform/vad/ZQVadKit.h"
#include "platform/vad/ZQVadTuning.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VadKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_tuning = writeFile("vad.bin", ZQVadTuning().serialize());
    }
    // Returns the full path; the QFile closes on return, so the bytes are on disk before anyone
    // opens it. Uses EXPECT because ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // `rest` lands right behind the closing quote of the path, so it must start with a comma: `,
    // "speechLowSeek": 150` becomes a second member of "vad". Both texts go into one arg() call,
    // so a percent sign in the path is not taken for a placeholder.
    QByteArray initText(const QString& rest = {}) const {
        return QStringLiteral(R"({"vad": {"res": "%1"%2}})").arg(m_tuning, rest).toUtf8();
    }
    QTemporaryDir m_dir;
    QString m_tuning;
};

} // namespace

TEST(ZQVadTuningTest, OnlyTheTenByteLayoutIsTaken) {
    ZQVadTuning tuning;
    tuning.likelihood = 2;
    tuning.onsetFrames = 5;
    // 300 needs both bytes of its field and so shows the byte order: 300 is 0x012c, stored low
    // byte first as 2c 01.
    tuning.defaultSpeechLowSeek = 300;
    const QByteArray bytes = tuning.serialize();
    ASSERT_EQ(bytes, QByteArray::fromHex("5a515644"
                                         "0100"
                                         "02"
                                         "05"
                                         "2c01"));
    const std::optional<ZQVadTuning> back = ZQVadTuning::parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->likelihood, 2);
    EXPECT_EQ(back->onsetFrames, 5);
    EXPECT_EQ(back->defaultSpeechLowSeek, 300);

    struct Case {
        const char* what;
        int offset;
        char value;
    };
    for (const Case& c :
         {Case{"magic", 0, 'X'}, Case{"version", 4, 2}, Case{"likelihood", 6, 4}, Case{"onset", 7, 0}}) {
        // Starts from the good bytes every time, so each case has exactly one wrong byte.
        QByteArray broken = bytes;
        broken[c.offset] = c.value;
        EXPECT_FALSE(ZQVadTuning::parse(broken)) << c.what;
    }
    EXPECT_FALSE(ZQVadTuning::parse(bytes + '\0'));
    EXPECT_FALSE(ZQVadTuning::parse(bytes.left(9)));
    EXPECT_FALSE(ZQVadTuning::parse(QByteArray::fromHex("5a515644010001030000"))) << "no silence limit";
}

TEST_F(VadKit, ParametersThatAreNotUsableGiveNoDetector) {
    // The file cases are a missing file and one with four of the ten bytes. The initText cases
    // name the good file, so only the added member can be the reason for refusal.
    const QList<QByteArray> refused{
        "not json",
        R"({"res": "x"})",
        QStringLiteral(R"({"vad": {"res": "%1"}})").arg(m_dir.filePath("missing.bin")).toUtf8(),
        QStringLiteral(R"({"vad": {"res": "%1"}})").arg(writeFile("short.bin", "ZQVD")).toUtf8(),
        initText(R"(, "speechLowSeek": 0)"),
        initText(R"(, "speechLowSeek": 1.5)"),
        initText(R"(, "speechLowSeek": "15")"),
        initText(R"(, "sampleRate": 22050)"),
    };
    for (const QByteArray& text : refused)
        EXPECT_EQ(chivox_vad_new(text.constData()), nullptr) << text.toStdString();
    EXPECT_EQ(chivox_vad_new(nullptr), nullptr);

    for (const QByteArray& text : {initText(), initText(R"(, "speechLowSeek": 150, "sampleRate": 8000)")}) {
        ZQVadKitHandle* handle = chivox_vad_new(text.constData());
        EXPECT_NE(handle, nullptr) << text.toStdString();
        EXPECT_EQ(chivox_vad_delete(handle), 0);
    }
}

TEST_F(VadKit, CallsOutOfOrderOrWithBadInputFail) {
    const QByteArray silence(320, '\0');
    EXPECT_EQ(chivox_vad_start(nullptr, nullptr), -1);
    EXPECT_EQ(chivox_vad_feed(nullptr, silence.constData(), 320), -1);
    EXPECT_EQ(chivox_vad_state(nullptr), -1);
    EXPECT_EQ(chivox_vad_stop(nullptr), -1);
    EXPECT_EQ(chivox_vad_delete(nullptr), -1);

    ZQVadKitHandle* handle = chivox_vad_new(initText().constData());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(chivox_vad_state(handle), -1);
    EXPECT_EQ(chivox_vad_feed(handle, silence.constData(), 320), -1) << "not started";
    // A refused start leaves the handle usable: the next start, with a number, succeeds.
    EXPECT_EQ(chivox_vad_start(handle, R"({"vad": {"refDuration": "long"}})"), -1);
    EXPECT_EQ(chivox_vad_start(handle, R"({"vad": {"refDuration": 1.5}})"), 0);
    EXPECT_EQ(chivox_vad_state(handle), 0);
    // Samples take two bytes, so 319 would split one. Neither refused feed ends the session, as
    // the feeds after them return 0.
    EXPECT_EQ(chivox_vad_feed(handle, silence.constData(), 319), -1);
    EXPECT_EQ(chivox_vad_feed(handle, silence.constData(), 0), -1);
    // Frames may span buffers: one sample short of a frame, then the rest.
    EXPECT_EQ(chivox_vad_feed(handle, silence.constData(), 318), 0);
    EXPECT_EQ(chivox_vad_feed(handle, silence.constData(), 2), 0);
    EXPECT_EQ(chivox_vad_state(handle), 0);
    EXPECT_EQ(chivox_vad_stop(handle), 0);
    // Stopping leads back to the state before start, while the handle itself lives until it is
    // deleted.
    EXPECT_EQ(chivox_vad_state(handle), -1);
    EXPECT_EQ(chivox_vad_delete(handle), 0);
}
