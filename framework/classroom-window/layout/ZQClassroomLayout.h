#pragma once

#include <QList>
#include <QPair>
#include <QRectF>
#include <functional>
#include <memory>

// The classroom window's frames for one content rectangle: the top bar across
// the top, and below it the courseware on the left and the column of tile
// slots on the right, both as high, the pair centred. The rectangle is in the
// window's root view, whose y grows downwards. A role's layout decides the
// courseware's proportions, the slots' shares of the column, where each tile
// index goes, the region tiles may be put on stage in and the card shelf.
class ZQClassroomLayout {
public:
    static constexpr double Gap = 6;      // between the tiles, and between courseware and column
    static constexpr double Padding = 24; // above and below the column, within its margins
    static constexpr double FirstMargin = 20;
    static constexpr double MarginStep = 2;
    static constexpr double SmallestMargin = 4;
    static constexpr qsizetype MaxRecordedPasses = 64;

    // No visible slots counts as four.
    ZQClassroomLayout(quint64 itemCount, quint64 hideItemCount, double topBarHeight);
    ZQClassroomLayout(quint64 itemCount, double topBarHeight)
        : ZQClassroomLayout(itemCount, 0, topBarHeight) {}
    virtual ~ZQClassroomLayout() = default;

    quint64 itemCount() const { return m_itemCount; }
    quint64 hideItemCount() const { return m_hideItemCount; }
    double topBarHeight() const { return m_topBarHeight; }

    virtual bool isForTeacher() const { return false; }
    // Hands the courseware's width over its height to the callback; the two
    // further numbers carry nothing.
    void measureRatio(const std::function<void(double ratio, double, double)>& callback) const;
    // The share of the column's tile height the slot at the index takes.
    virtual double itemVPercent(quint64 index) const;

    // Computes every frame for the rectangle. A rectangle with a coordinate
    // that is not a finite number, or beyond what a widget can take, is
    // refused (false) and the frames stay as they were: the margin search
    // would not end on it.
    bool layoutForRect(const QRectF& rect);

    QRectF frameOfTopBar() const { return m_topBarFrame; }
    QRectF frameOfPPT() const { return m_webViewFrame; }
    // Every visible and hidden slot, in index order.
    const QList<QRectF>& videoFrames() const { return m_videoFrames; }
    // The tile's frame for its index; a zero rectangle past the slots.
    virtual QRectF frameAtIndex(quint64 index) const;
    // Where tiles may be dragged and put on stage; zero in the base.
    virtual QRectF activeRegion() const { return QRectF(); }
    // The card shelf; zero where the role has none.
    virtual QRectF frameForCard() const { return QRectF(); }

    // The first margins the last layout tried, each with the space it left on
    // either side (negative: the content was too wide), in order.
    const QList<QPair<double, double>>& marginPasses() const { return m_marginPasses; }

protected:
    virtual double coursewareRatio() const { return 1.0; }
    // The slot, or a zero rectangle past the last one.
    QRectF slot(quint64 index) const;

private:
    quint64 m_itemCount;
    quint64 m_hideItemCount;
    double m_topBarHeight;
    QRectF m_topBarFrame;
    QRectF m_webViewFrame;
    QList<QRectF> m_videoFrames;
    QList<QPair<double, double>> m_marginPasses;
};

// The teacher's window: a wide courseware whose top-left corner holds the
// teacher's own tile, so index 0 is that tile and the column's slots hold the
// students; the stage is the courseware right of the own tile's strip.
class ZQCLayoutForTeacher : public ZQClassroomLayout {
public:
    using ZQClassroomLayout::ZQClassroomLayout;

    static constexpr double Ratio = 249.0 / 157.0;
    static constexpr double OwnTileShare = 50.0 / 249.0;
    static constexpr double StageCut = 157.0 / 747.0;

    bool isForTeacher() const override { return true; }
    QRectF frameAtIndex(quint64 index) const override;
    QRectF activeRegion() const override;

protected:
    double coursewareRatio() const override { return Ratio; }
};

// A student's window: a 4:3 courseware beside a column with the teacher's
// tile and every student's. In the mock single-student class the column
// holds two tiles and the card shelf (slot 2); the classmates' tiles go to
// hidden slots below the window.
class ZQCLayoutForStudent : public ZQClassroomLayout {
public:
    using ZQClassroomLayout::ZQClassroomLayout;
    // The mock single-student layout: three visible slots.
    static std::unique_ptr<ZQCLayoutForStudent> forDisguise(quint64 hideItemCount, double topBarHeight);

    static constexpr double Ratio = 4.0 / 3.0;

    bool isDisguise() const { return m_isDisguise; }
    double itemVPercent(quint64 index) const override;
    QRectF frameAtIndex(quint64 index) const override;
    QRectF activeRegion() const override { return frameOfPPT(); }
    QRectF frameForCard() const override;

protected:
    double coursewareRatio() const override { return Ratio; }

private:
    bool m_isDisguise = false;
};
