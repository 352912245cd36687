#pragma once

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QWidget;
class ZQMImageView;
class ZQMUserInfoProtocol;

// Told the command codes that the overlays' buttons send.
class ZQMCommandDelegate {
public:
    virtual ~ZQMCommandDelegate() = default;
    virtual void commandExcutedWith(qint64 code) = 0;
};

// Command codes, sent when an overlay's button is pressed.
namespace ZQMCommandCode {
constexpr qint64 Star = 1;
constexpr qint64 TeacherCamera = 3;
constexpr qint64 StudentCamera = 4;
constexpr qint64 TeacherMicrophone = 5;
constexpr qint64 StudentMicrophone = 6;
constexpr qint64 StudentsMicrophones = 7;
constexpr qint64 Restore = 8;
constexpr qint64 ClassmateMicrophone = 9;
constexpr qint64 StudentsMice = 10;
constexpr qint64 StudentMouse = 11;
constexpr qint64 AllStars = 12;
constexpr qint64 AllOnStage = 13;
} // namespace ZQMCommandCode

// The state mask's bits: a set bit shows the closed-state icon.
namespace ZQMStateBit {
constexpr quint64 MicrophoneClosed = 0x01;
constexpr quint64 CameraClosed = 0x04;
constexpr quint64 MouseProhibited = 0x08;
constexpr quint64 StudentsMicrophonesClosed = 0x20;
constexpr quint64 AllOnStage = 0x40;
} // namespace ZQMStateBit

// What a tile shows of its user and of the state mask.
class ZQMStateProtocol {
public:
    virtual ~ZQMStateProtocol() = default;
    virtual void refreshStateBy(quint64 mask) = 0;
    virtual void showPen(const QPixmap& pen) = 0;
    virtual void showName(const QString& name) = 0;
};

// A state overlay as the tile drives it.
class ZQMStateCommonProtocol : public ZQMStateProtocol {
public:
    virtual QRectF locationInView(const QWidget* view) const = 0;
    virtual void starArrival(qint64 count) = 0;
    virtual void showStateInfo(bool show) = 0;
    virtual void hideAllState() = 0;
    virtual void hideAllStateIgnoreMouse() = 0;
    virtual ZQMUserInfoProtocol* viewUser() const = 0;
    virtual QList<ZQMImageView*> arrayViews() const = 0;
};

// What the command mask and the stage permission change.
class ZQMCommandRefreshProtocol {
public:
    virtual ~ZQMCommandRefreshProtocol() = default;
    virtual void refreshCommandBy(quint64 mask) = 0;
    virtual void btnAllStageEnable(bool enabled) = 0;
};

// An overlay whose buttons the tile shows and hides. The operations are named
// apart from QWidget::show and hide, which keep meaning the view's own
// visibility.
class ZQMCommandProtocol : public ZQMCommandRefreshProtocol {
public:
    virtual bool isShowing() const = 0;
    virtual void showCommand() = 0;
    virtual void hideCommand() = 0;
};
