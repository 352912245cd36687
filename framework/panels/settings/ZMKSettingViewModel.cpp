/*
 * Builds the rows of the settings menu for a given type and turns clicks on them into delegate
 * calls. The constructor fixes which rows exist; later calls only fill in device lists or rename
 * the video row. Image and title queries share one range-checked lookup and give empty results for
 * a bad index. Sub rows are addressed by position, so titles, devices and modes have to keep the
 * same order.
 */
#include "ZMKSettingViewModel.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QFontMetricsF>

namespace {

ZQMSettingData entry(const QString& name, const char* imageName, qint64 category) {
    ZQMSettingData data;
    data.name = name;
    data.image = ZQBundle::frameworkImage(imageName);
    data.category = category;
    return data;
}

// The row's own name shows the current mode, while the list holds all choices. Their order is
// relied on: settingDidSelectSubRow takes 0 as clear, 1 as smooth and the rest as minimal.
ZQMSettingData videoModeRow(const QString& name) {
    ZQMSettingData row = entry(name, "setting_video_mode", ZQMSettingData::VideoMode);
    for (const char16_t* mode : {u"清晰模式", u"流畅模式", u"极简模式"})
        row.modes.push_back(entry(QString::fromUtf16(mode), "setting_video_mode", ZQMSettingData::VideoMode));
    return row;
}

} // namespace

ZMKSettingViewModel::ZMKSettingViewModel(qint64 type, const ZQRoleSource& role, QObject* parent)
    : QObject(parent)
    , m_type(type)
    , m_role(role) {
    const QString resetName = QStringLiteral("重置教室");
    // Types 1 and 2 get three device rows and the reset row, type 1 also a video row as its fifth;
    // types 3 and 5 get reset and video, starting as clear and smooth; other types get reset
    // alone.
    switch (type) {
    case 1:
    case 2:
        m_dataSource = {
            entry(ZQLocalize::settingTitle(role, QStringLiteral("Setting_Mic")), "setting_mic_icon",
                  ZQMSettingData::Microphone),
            entry(ZQLocalize::settingTitle(role, QStringLiteral("Setting_Audio")), "setting_speaker_icon",
                  ZQMSettingData::Speaker),
            entry(ZQLocalize::settingTitle(role, QStringLiteral("Setting_Camera")), "setting_camera_icon",
                  ZQMSettingData::Camera),
            entry(ZQLocalize::settingTitle(role, QStringLiteral("Setting_Reset")), "setting_reset_icon",
                  ZQMSettingData::Reset),
        };
        if (type == 1)
            m_dataSource.append(videoModeRow(QStringLiteral("清晰模式")));
        break;
    case 3:
        m_dataSource = {entry(resetName, "setting_reset_icon", ZQMSettingData::Reset),
                        videoModeRow(QStringLiteral("清晰模式"))};
        break;
    case 5:
        m_dataSource = {entry(resetName, "setting_reset_icon", ZQMSettingData::Reset),
                        videoModeRow(QStringLiteral("流畅模式"))};
        break;
    default:
        m_dataSource = {entry(resetName, "setting_reset_icon", ZQMSettingData::Reset)};
        break;
    }
}

// Null for an index out of range, which callers must check. The pointer leads into the list and
// holds only until the list changes.
const ZQMSettingData* ZMKSettingViewModel::row(qint64 index) const {
    return index >= 0 && index < m_dataSource.size() ? &m_dataSource.at(index) : nullptr;
}

// No category occurs twice in the lists built above, so the first match is the only one. Null
// where the type has no such row, for example the microphone under type 3.
ZQMSettingData* ZMKSettingViewModel::firstOfCategory(qint64 category) {
    for (ZQMSettingData& data : m_dataSource) {
        if (data.category == category)
            return &data;
    }
    return nullptr;
}

void ZMKSettingViewModel::configureData(const QList<ZQDeviceItem>& devices, qint64 category) {
    if (ZQMSettingData* data = firstOfCategory(category))
        data->devices = devices;
}

void ZMKSettingViewModel::configureVideoMode(bool limited, bool fluent) {
    // Limited wins when both flags are set.
    if (ZQMSettingData* data = firstOfCategory(ZQMSettingData::VideoMode))
        data->name = limited  ? QStringLiteral("极简模式")
                     : fluent ? QStringLiteral("流畅模式")
                              : QStringLiteral("清晰模式");
}

bool ZMKSettingViewModel::settingHideAfterClickAtRow(qint64 index) const {
    // A row with sub rows stays open for a choice. Reset has none, and neither does a device row
    // before configureData has given it devices, so both hide on click.
    return settingButtonSubTitlesAtRow(index).isEmpty();
}

qint64 ZMKSettingViewModel::settingNumberOfRows() const {
    return m_dataSource.size();
}

QPixmap ZMKSettingViewModel::settingButtonImageAt(qint64 index) const {
    const ZQMSettingData* data = row(index);
    return data ? data->image : QPixmap();
}

QString ZMKSettingViewModel::settingButtonTitleAt(qint64 index) const {
    const ZQMSettingData* data = row(index);
    return data ? data->name : QString();
}

// One icon serves all sub rows of a device row; video and reset rows get a null pixmap.
QPixmap ZMKSettingViewModel::settingButtonSubImagesAtRow(qint64 index) const {
    const ZQMSettingData* data = row(index);
    if (!data)
        return {};
    switch (data->category) {
    case ZQMSettingData::Camera:
        return ZQBundle::frameworkImage("setting_camera_icon");
    case ZQMSettingData::Microphone:
        return ZQBundle::frameworkImage("setting_mic_icon");
    case ZQMSettingData::Speaker:
        return ZQBundle::frameworkImage("setting_speaker_icon");
    default:
        return {};
    }
}

QStringList ZMKSettingViewModel::settingButtonSubTitlesAtRow(qint64 index) const {
    const ZQMSettingData* data = row(index);
    QStringList titles;
    if (!data)
        return titles;
    if (data->category == ZQMSettingData::VideoMode) {
        for (const ZQMSettingData& mode : data->modes)
            titles << mode.name;
    } else {
        for (const ZQDeviceItem& device : data->devices)
            titles << device.deviceName;
    }
    return titles;
}

qreal ZMKSettingViewModel::settingWidthForSubRowAtRow(qint64 index) const {
    QString longest;
    // Length is compared in UTF-16 units and the first of equals is kept, so only one title is
    // measured. A row without titles gets SubPadding alone.
    for (const QString& title : settingButtonSubTitlesAtRow(index)) {
        if (title.size() > longest.size())
            longest = title;
    }
    return QFontMetricsF(ZQFont::system(14)).horizontalAdvance(longest) + SubPadding;
}

QString ZMKSettingViewModel::hoverTitleForMainRowAt(qint64 index) const {
    // The keys follow the row order of types 1 and 2. The range check below guards the array, so
    // the fifth row of type 1 gets no lookup.
    const char* const keys[] = {"Tips_Setting_Mic", "Tips_Setting_Audio", "Tips_Setting_Camera",
                                "Tips_Setting_Reset"};
    if (index < 0 || index > 3)
        return QLatin1String("");
    return ZQLocalize::localizeTips(m_role, QLatin1String(keys[index]));
}

void ZMKSettingViewModel::settingDidSelectAtRow(qint64 index) {
    const ZQMSettingData* data = row(index);
    ZQMSettingDelegate* receiver = delegate();
    // Other rows act through their sub rows, so a click on them here does nothing.
    if (receiver && data && data->category == ZQMSettingData::Reset)
        receiver->reload();
}

void ZMKSettingViewModel::settingDidSelectSubRow(qint64 subRow, qint64 index) {
    if (index < 0 || index >= m_dataSource.size())
        return;
    ZQMSettingData& data = m_dataSource[index];
    ZQMSettingDelegate* receiver = delegate();
    switch (data.category) {
    case ZQMSettingData::Microphone:
    case ZQMSettingData::Speaker:
    case ZQMSettingData::Camera: {
        if (!receiver || subRow < 0 || subRow >= data.devices.size())
            return;
        // Copied out, so the id stays valid if the delegate's handler replaces the device list.
        const QString deviceId = data.devices.at(subRow).deviceId;
        if (data.category == ZQMSettingData::Microphone)
            receiver->changeMicophoneBy(deviceId);
        else if (data.category == ZQMSettingData::Speaker)
            receiver->changeSpeakerBy(deviceId);
        else
            receiver->changeCameraBy(deviceId);
        return;
    }
    case ZQMSettingData::VideoMode:
        // Positions match the list from videoModeRow, so sub row 2 asks for the limited mode.
        // Without a delegate the row is still renamed below.
        if (receiver) {
            if (subRow == 0)
                receiver->videoHighQuality();
            else if (subRow == 1)
                receiver->videFluent();
            else
                receiver->videoLimit();
        }
        // Renamed whatever the switch gives; the window sets the title again
        // when the live video reports its mode.
        if (subRow >= 0 && size_t(subRow) < data.modes.size())
            data.name = data.modes[size_t(subRow)].name;
        return;
    default:
        return;
    }
}
