#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// What the settings menu asks of its owner. Every operation is optional: the
// defaults are the menu's answers for an owner that does not offer one.
class ZQSettingDataSource {
public:
    virtual ~ZQSettingDataSource() = default;

    // Whether clicking this main row closes the menu instead of opening its
    // side list.
    virtual bool settingHideAfterClickAtRow(qint64) const { return false; }
    virtual qint64 settingNumberOfRows() const { return 0; }
    virtual QPixmap settingButtonImageAt(qint64) const { return {}; }
    virtual QString settingButtonTitleAt(qint64) const { return QLatin1String(""); }
    virtual QPixmap settingButtonSubImagesAtRow(qint64) const { return {}; }
    virtual QStringList settingButtonSubTitlesAtRow(qint64) const { return {}; }
    virtual qreal settingHeightForMainRow() const { return 0; }
    virtual qreal settingWidthForMainRow() const { return 0; }
    virtual qreal settingHeightForSubRow() const { return 0; }
    virtual qreal settingWidthForSubRowAtRow(qint64) const { return 0; }
    // A null text sets no tooltip.
    virtual QString hoverTitleForMainRowAt(qint64) const { return {}; }
};

// Told what was clicked in the settings menu; both optional.
class ZQSettingDelegate {
public:
    virtual ~ZQSettingDelegate() = default;
    virtual void settingDidSelectAtRow(qint64) {}
    virtual void settingDidSelectSubRow(qint64 /*subRow*/, qint64 /*row*/) {}
};

// The classroom window's side of the settings menu.
class ZQMSettingDelegate {
public:
    virtual ~ZQMSettingDelegate() = default;
    virtual void reload() = 0;
    virtual void videoLimit() = 0;
    virtual void videFluent() = 0;
    virtual void videoHighQuality() = 0;
    virtual void changeSpeakerBy(const QString& deviceId) = 0;
    virtual void changeMicophoneBy(const QString& deviceId) = 0;
    virtual void changeCameraBy(const QString& deviceId) = 0;
};
