// The engines' codes as the classroom page receives them: the program's code,
// device word and message of every row, and the unknown row for everything else.
#include "media/sdk/ZQLiveSDKUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Built with fromUtf8 because the literal is not Latin-1; the device words in the tables are plain
// ASCII and use fromLatin1.
const QString kUnknown = QString::fromUtf8("未知错误");

TEST(LiveSDKUtils, ErrorWithMapsEveryAgoraRowAndNothingElse) {
    // Several engine codes fold into one program code, such as 1011, 1012, 1013 and 1018 into 4.
    // Engine code 0 becomes 1, because program code 0 is taken by the unknown row.
    const struct {
        qint64 engineCode;
        quint64 code;
        const char* deviceType;
        const char* message;
    } cases[] = {
        {0, 1, "noError", "没有错误"},
        {1, 6, "loadError", "加载出错啦"},
        {3, 7, "loadError", "加载出错啦"},
        {9, 9, "deviceError", "摄像头或麦克风未被授权"},
        {19, 11, "deviceError", "摄像头或麦克风被占用"},
        {1001, 8, "loadError", "加载出错啦"},
        {1009, 3, "playout", "音频播放设备发生错误"},
        {1010, 3, "playout", "音频播放设备发生错误"},
        {1011, 4, "microphone", "麦克风设备发生错误"},
        {1012, 4, "microphone", "麦克风设备发生错误"},
        {1013, 4, "microphone", "麦克风设备发生错误"},
        {1018, 4, "microphone", "麦克风设备发生错误"},
        {1501, 5, "camera", "用户未对摄像头授权"},
        // Outside the table: a camera start failure, a microphone code of
        // another kind, the Tencent codes, neighbours of the rows.
        {1003, 0, "unknow", "未知错误"},
        {1014, 0, "unknow", "未知错误"},
        {-1302, 0, "unknow", "未知错误"},
        {-1301, 0, "unknow", "未知错误"},
        {2, 0, "unknow", "未知错误"},
        {10, 0, "unknow", "未知错误"},
        {-1, 0, "unknow", "未知错误"},
    };
    for (const auto& c : cases) {
        const ZQLiveSDKError error = ZQLiveSDKUtils::errorWith(c.engineCode);
        // The whole struct is compared, so a row with the right code but another device word or
        // message fails as well. The engine code is printed because the loop has no trace of its
        // own.
        EXPECT_EQ(error,
                  (ZQLiveSDKError{c.code, QString::fromLatin1(c.deviceType), QString::fromUtf8(c.message)}))
            << c.engineCode << ": " << error.code << " " << error.deviceType.toStdString();
    }
}

TEST(LiveSDKUtils, MicrophoneErrorsKeepTheEngineCode) {
    // Here the result carries the engine's own number: 1009 stays 1009, while errorWith() turns it
    // into 3. The gaps between the rows, such as 1014 and 1016, must give no error object, so the
    // mapping cannot be a plain range check.
    const struct {
        qint64 code;
        const char* message; // none: no error object
    } cases[] = {
        {1005, "音频设备模块：音频初始化失败。请检查音频设备是否被其他应用占用，或者尝试重新进入频道"},
        {1006, "音频设备模块：使用 java 资源出现错误"},
        {1007, "音频设备模块：设置的采样频率出现错误"},
        {1008,
         "音频设备模块：初始化播放设备出现错误。请检查播放设备是否被其他应用占用，或者尝试重新进入频道"},
        {1009, "音频设备模块：启动播放设备出现错误。请检查播放设备是否正常，或者尝试重新进入频道"},
        {1010, "音频设备模块：停止播放设备出现错误"},
        {1011, "音频设备模块：初始化录音设备时出现错误。请检查录音设备是否正常，或者尝试重新进入频道"},
        {1012, "音频设备模块：启动录音设备出现错误。请检查录音设备是否正常，或者尝试重新进入频道"},
        {1013, "音频设备模块：停止录音设备出现错误"},
        {1015, "音频设备模块：运行时播放出现错误。请检查录音设备是否正常，或者尝试重新进入频道"},
        {1017, "音频设备模块：运行时录音错误。请检查录音设备是否正常，或者尝试重新进入频道"},
        {1018, "音频设备模块：录音失败"},
        {1022, "音频设备模块：初始化 Loopback 设备错误"},
        {1023, "音频设备模块：启动 Loopback 设备错误"},
        {1014, nullptr},
        {1016, nullptr},
        {1019, nullptr},
        {1020, nullptr},
        {1021, nullptr},
        {1024, nullptr},
        {1004, nullptr},
        {-1302, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        const auto error = ZQLiveSDKUtils::microPhoneErrorWith(c.code);
        if (!c.message) {
            // A missing message marks a code that yields an empty optional; the loop then goes on,
            // since there is nothing to dereference.
            EXPECT_FALSE(error) << c.code;
            continue;
        }
        // Stops the test on an empty optional, which the next line would otherwise dereference.
        ASSERT_TRUE(error) << c.code;
        EXPECT_EQ(*error, (ZQLiveSDKMicrophoneError{c.code, QString::fromUtf8(c.message)}));
    }
}

TEST(LiveSDKUtils, AgoraCameraErrorsAreTheStartFailureAndTheMissingRight) {
    // 1003 is a camera error in this function although errorWith() gives it the unknown row, so
    // the two tables have to be kept separately. The neighbours 1002 and 1502 guard the edges.
    const struct {
        qint64 code;
        const char* message;
    } cases[] = {
        {1003, "视频设备模块：启动摄像头失败，请检查摄像头是否被其他应用占用，或者尝试重新进入频道"},
        {1501, "视频设备模块：没有摄像头使用权限。请检查是否已经打开摄像头权限"},
        {1502, nullptr},
        {1002, nullptr},
        {-1301, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        // The yes-or-no question and the message lookup must agree on each code; a caller may ask
        // the first and then rely on the second.
        EXPECT_EQ(ZQLiveSDKUtils::isCameraError(c.code), c.message != nullptr) << c.code;
        const auto message = ZQLiveSDKUtils::cameraErrorMessageWith(c.code);
        // Compared as optionals, so an empty string in place of no message would fail.
        EXPECT_EQ(message, c.message ? std::optional<QString>(QString::fromUtf8(c.message)) : std::nullopt)
            << c.code;
    }
}

// Says which of the two families a row belongs to. None marks codes that both must turn down,
// including ones lying between real rows, such as -1313 and -1303.
enum class Kind { None, Microphone, Camera };

TEST(LiveSDKUtils, TencentCodesSplitIntoMicrophoneAndCamera) {
    using enum Kind;
    const struct {
        qint32 code;
        Kind kind;
        const char* message;
    } cases[] = {
        {-1319, Microphone, "麦克风正在被占用中."},
        {-1318, Microphone, "麦克风设置参数失败."},
        {-1317, Microphone, "麦克风设备未授权."},
        {-1302, Microphone, "打开麦克风失败."},
        {-1316, Camera, "摄像头正在被占用中"},
        {-1315, Camera, "摄像头参数设置出错"},
        {-1314, Camera, "摄像头设备未授权"},
        {-1301, Camera, "打开摄像头失败"},
        {-1320, None, nullptr},
        {-1313, None, nullptr},
        {-1303, None, nullptr},
        {-1300, None, nullptr},
        {1003, None, nullptr},
        {0, None, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both questions are put to each code, so a code claimed by both families fails even when
        // its own lookup is right.
        EXPECT_EQ(ZQLiveSDKUtils::isMicroPhoneErrorForTencent(c.code), c.kind == Microphone);
        EXPECT_EQ(ZQLiveSDKUtils::isCameraErrorForTencent(c.code), c.kind == Camera);
        const auto microphone = ZQLiveSDKUtils::microPhoneErrorForTencent(c.code);
        const auto camera = ZQLiveSDKUtils::cameraErrorMessageForTencent(c.code);
        if (c.kind == Microphone) {
            // Must hold before the dereference on the next line.
            ASSERT_TRUE(microphone);
            EXPECT_EQ(*microphone, (ZQLiveSDKMicrophoneError{c.code, QString::fromUtf8(c.message)}));
        } else {
            EXPECT_FALSE(microphone);
        }
        // A microphone code must give no camera message at all, which is why this check stands
        // outside the branch.
        EXPECT_EQ(camera,
                  c.kind == Camera ? std::optional<QString>(QString::fromUtf8(c.message)) : std::nullopt);
        // Tencent codes (all negative) never name an error of their own in the shared table.
        if (c.code < 0) {
            // The condition leaves out 0 and 1003, which are not Tencent codes; 0 in particular
            // has a row of its own in errorWith() and would not give the unknown message.
            EXPECT_EQ(ZQLiveSDKUtils::errorWith(c.code).message, kUnknown);
        }
    }
}

TEST(LiveSDKUtils, NetworkQualityKeepsOnlyTheEnginesLevels) {
    const struct {
        // 0 to 6 pass unchanged and anything above falls back to 0. The last value is the largest
        // unsigned 64-bit number: read as signed it would be -1 and slip under a plain "at most 6"
        // test.
        quint64 quality, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 0}, {255, 0}, {~0ull, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZQLiveSDKUtils::networkQualityWith(c.quality), c.expected) << c.quality;
}

} // namespace
