/*
 * Looks up engine codes in constant tables and returns the matching text or error value. Two paths
 * exist. errorWith scans its own table and has a fallback row, so it gives a result for any code.
 * The microphone and camera methods share messageIn, which gives none for a code its table lacks,
 * and the yes/no methods only ask whether that lookup found something.
 */
#include "ZQLiveSDKUtils.h"

namespace {

// Texts are kept as plain constants and become QString only when a lookup returns them. The
// device-type word is read as Latin-1 and must stay ASCII, while the message is read as UTF-8.
struct ErrorRow {
    qint64 engineCode;
    const char* deviceType;
    quint64 code;
    const char* message;
};

// Agora codes; 1003 and every Tencent code fall through to the "unknow" row.
const ErrorRow kErrors[] = {
    {0, "noError", 1, "没有错误"},
    {1, "loadError", 6, "加载出错啦"},
    {3, "loadError", 7, "加载出错啦"},
    {9, "deviceError", 9, "摄像头或麦克风未被授权"},
    {19, "deviceError", 11, "摄像头或麦克风被占用"},
    {1001, "loadError", 8, "加载出错啦"},
    {1009, "playout", 3, "音频播放设备发生错误"},
    {1010, "playout", 3, "音频播放设备发生错误"},
    {1011, "microphone", 4, "麦克风设备发生错误"},
    {1012, "microphone", 4, "麦克风设备发生错误"},
    {1013, "microphone", 4, "麦克风设备发生错误"},
    {1018, "microphone", 4, "麦克风设备发生错误"},
    {1501, "camera", 5, "用户未对摄像头授权"},
};
// Stands outside kErrors, so its -1 is not compared with an incoming code; errorWith starts from
// this row and keeps it when nothing matches.
const ErrorRow kUnknownError{-1, "unknow", 0, "未知错误"};

struct MessageRow {
    qint64 code;
    const char* message;
};

const MessageRow kAgoraMicrophone[] = {
    {1005, "音频设备模块：音频初始化失败。请检查音频设备是否被其他应用占用，或者尝试重新进入频道"},
    {1006, "音频设备模块：使用 java 资源出现错误"},
    {1007, "音频设备模块：设置的采样频率出现错误"},
    {1008, "音频设备模块：初始化播放设备出现错误。请检查播放设备是否被其他应用占用，或者尝试重新进入频道"},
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
};

const MessageRow kAgoraCamera[] = {
    {1003, "视频设备模块：启动摄像头失败，请检查摄像头是否被其他应用占用，或者尝试重新进入频道"},
    {1501, "视频设备模块：没有摄像头使用权限。请检查是否已经打开摄像头权限"},
};

const MessageRow kTencentMicrophone[] = {
    {-1319, "麦克风正在被占用中."},
    {-1318, "麦克风设置参数失败."},
    {-1317, "麦克风设备未授权."},
    {-1302, "打开麦克风失败."},
};

const MessageRow kTencentCamera[] = {
    {-1316, "摄像头正在被占用中"},
    {-1315, "摄像头参数设置出错"},
    {-1314, "摄像头设备未授权"},
    {-1301, "打开摄像头失败"},
};

// The table's length comes from the array type, so a new row is searched without changing a count.
// The first matching row wins.
template <std::size_t N> std::optional<QString> messageIn(const MessageRow (&rows)[N], qint64 code) {
    for (const MessageRow& row : rows) {
        if (row.code == code)
            return QString::fromUtf8(row.message);
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<ZQLiveSDKMicrophoneError> microphoneErrorIn(const MessageRow (&rows)[N], qint64 code) {
    const std::optional<QString> message = messageIn(rows, code);
    if (!message)
        return std::nullopt;
    // The engine's code is kept here, unlike in errorWith: 1011 stays 1011 in this value but
    // becomes 4 there.
    return ZQLiveSDKMicrophoneError{code, *message};
}

} // namespace

quint64 ZQLiveSDKUtils::networkQualityWith(quint64 quality) {
    // The parameter is unsigned, so a negative number converted on the way in arrives as a huge
    // one and also ends as 0, as 7 does.
    return quality >= 1 && quality <= 6 ? quality : 0;
}

ZQLiveSDKError ZQLiveSDKUtils::errorWith(qint64 code) {
    const ErrorRow* found = &kUnknownError;
    // The loop runs on after a match, so a code entered twice would take its last row; the codes
    // in kErrors are distinct.
    for (const ErrorRow& row : kErrors) {
        if (row.engineCode == code)
            found = &row;
    }
    return ZQLiveSDKError{found->code, QString::fromLatin1(found->deviceType),
                          QString::fromUtf8(found->message)};
}

std::optional<ZQLiveSDKMicrophoneError> ZQLiveSDKUtils::microPhoneErrorWith(qint64 code) {
    return microphoneErrorIn(kAgoraMicrophone, code);
}

bool ZQLiveSDKUtils::isCameraError(qint64 code) {
    return messageIn(kAgoraCamera, code).has_value();
}

std::optional<QString> ZQLiveSDKUtils::cameraErrorMessageWith(qint64 code) {
    return messageIn(kAgoraCamera, code);
}

bool ZQLiveSDKUtils::isMicroPhoneErrorForTencent(qint32 code) {
    // The 32-bit code widens to qint64 with its sign kept, so -1319 still meets its row.
    return messageIn(kTencentMicrophone, code).has_value();
}

std::optional<ZQLiveSDKMicrophoneError> ZQLiveSDKUtils::microPhoneErrorForTencent(qint32 code) {
    return microphoneErrorIn(kTencentMicrophone, code);
}

bool ZQLiveSDKUtils::isCameraErrorForTencent(qint32 code) {
    return messageIn(kTencentCamera, code).has_value();
}

std::optional<QString> ZQLiveSDKUtils::cameraErrorMessageForTencent(qint32 code) {
    return messageIn(kTencentCamera, code);
}
