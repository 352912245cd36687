#pragma once

#include "ZQMSettingData.h"
#include "ZQSettingDataSource.h"

#include <QObject>
#include <QPointer>

class ZQRoleSource;

// The settings menu's rows for a menu type (1 student, 2 teacher, 3 and 5
// reset and video mode, others reset alone), answering the menu as its data
// source and delegate and turning its clicks into the classroom window's
// actions.
class ZMKSettingViewModel : public QObject, public ZQSettingDataSource, public ZQSettingDelegate {
    Q_OBJECT

public:
    static constexpr qreal RowHeight = 32;
    static constexpr qreal MainWidth = 180;
    static constexpr qreal SubPadding = 68;

    ZMKSettingViewModel(qint64 type, const ZQRoleSource& role, QObject* parent = nullptr);

    qint64 type() const { return m_type; }
    const QList<ZQMSettingData>& dataSource() const { return m_dataSource; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQMSettingDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    // The devices become the side list of the first row of the category.
    void configureData(const QList<ZQDeviceItem>& devices, qint64 category);
    void configureVideoMode(bool limited, bool fluent);

    bool settingHideAfterClickAtRow(qint64 row) const override;
    qint64 settingNumberOfRows() const override;
    QPixmap settingButtonImageAt(qint64 row) const override;
    QString settingButtonTitleAt(qint64 row) const override;
    QPixmap settingButtonSubImagesAtRow(qint64 row) const override;
    QStringList settingButtonSubTitlesAtRow(qint64 row) const override;
    qreal settingHeightForMainRow() const override { return RowHeight; }
    qreal settingWidthForMainRow() const override { return MainWidth; }
    qreal settingHeightForSubRow() const override { return RowHeight; }
    // The longest side title (by characters, the first of equal ones) in the
    // 14 px system font, plus 68.
    qreal settingWidthForSubRowAtRow(qint64 row) const override;
    QString hoverTitleForMainRowAt(qint64 row) const override;

    void settingDidSelectAtRow(qint64 row) override;
    void settingDidSelectSubRow(qint64 subRow, qint64 row) override;

private:
    const ZQMSettingData* row(qint64 index) const;
    ZQMSettingData* firstOfCategory(qint64 category);

    const qint64 m_type;
    const ZQRoleSource& m_role;
    QList<ZQMSettingData> m_dataSource;
    QPointer<QObject> m_delegateOwner;
    ZQMSettingDelegate* m_delegate = nullptr;
};
