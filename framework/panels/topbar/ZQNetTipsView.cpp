/*
 * Builds the caption and value rows once, from the role, and later gives the values new text and
 * colours. A reading goes through refreshNetLevel, which words it and picks a colour, to setValue,
 * which drops it when the role has no such row. layoutRows then places the rows again, because a
 * value's width follows its text. The two label lists run in step, indexed by Row.
 */
#include "ZQNetTipsView.h"

#include "session/ZQRoleSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>

namespace {

const QColor Good(27, 162, 97);
const QColor Fair(245, 160, 58);
const QColor Bad(255, 65, 60);
constexpr int Spacing = 2;
// The pop-up's sizes hold rows of this height: two in 38, four in 76.
constexpr int NetTipsRowHeight = 17;

// Both bounds are inclusive: with the CPU's 74 and 84, a use of 74 is Good, 75 to 84 is Fair and
// 85 is Bad.
QColor byBounds(quint64 value, quint64 goodUpTo, quint64 fairUpTo) {
    if (value <= goodUpTo)
        return Good;
    return value <= fairUpTo ? Fair : Bad;
}

} // namespace

ZQNetTipsView::ZQNetTipsView(const ZQRoleSource& role, QWidget* parent)
    : ZQLayerView(parent)
    , m_role(role)
    , m_forTeacher(role.isTeacher()) {
    setBackgroundColor(QColor(242, 242, 242));
    // The order must match the Row enum, because the same index picks the caption here and the
    // label later; a teacher's pop-up takes the first two.
    const char* const keys[] = {"Tips_Network_Status", "Tips_CPU_Rate", "Tips_Network_Lose",
                                "Tips_Network_Delay"};
    const int rows = m_forTeacher ? 2 : 4;
    for (int row = 0; row < rows; ++row) {
        QLabel* caption =
            Math::labelWithString(ZQLocalize::localizeTips(role, QLatin1String(keys[row])), this);
        QLabel* value = Math::labelWithString(QString(), this);
        for (QLabel* label : {caption, value}) {
            Math::zq_setFontSize(label, 12);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
        }
        m_captions.append(caption);
        m_values.append(value);
    }
    resize(popupSize());
    layoutRows();
}

QSize ZQNetTipsView::popupSize() const {
    return m_forTeacher ? QSize(150, 38) : QSize(110, 76);
}

QLabel* ZQNetTipsView::caption(Row row) const {
    return row < m_captions.size() ? m_captions.at(row) : nullptr;
}

QLabel* ZQNetTipsView::value(Row row) const {
    return row < m_values.size() ? m_values.at(row) : nullptr;
}

void ZQNetTipsView::refreshNetLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) {
    if (level >= 0) {
        const char* key = level >= 4   ? "Tips_Network_Good"
                          : level == 3 ? "Tips_Network_Moderate"
                                       : "Tips_Network_Weak";
        const QString text = ZQLocalize::localizeTips(m_role, QLatin1String(key));
        // An empty translation leaves the row's old text and colour in place.
        if (!text.isEmpty())
            setValue(Network, text, level >= 4 ? Good : level == 3 ? Fair : Bad);
    }
    if (cpuUsage != 0)
        setValue(Cpu, QStringLiteral("%1%").arg(cpuUsage), byBounds(cpuUsage, 74, 84));
    if (netLost >= 0)
        setValue(Loss, QStringLiteral("%1%").arg(netLost), byBounds(quint64(netLost), 10, 20));
    if (netDelay != 0)
        setValue(Delay, QStringLiteral("%1ms").arg(netDelay), byBounds(netDelay, 400, 700));
    layoutRows();
}

void ZQNetTipsView::setValue(Row row, const QString& text, const QColor& colour) {
    QLabel* label = value(row);
    if (!label)
        return;
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void ZQNetTipsView::layoutRows() {
    // Rows stand at their own height rather than the labels' size hints: a
    // Chinese text's line is taller than its 12 px, and four such lines would
    // not fit the pop-up.
    int top = Spacing;
    // The tops come to 2, 21, 40 and 59, so the last of four rows ends at 76 and the last of two
    // at 38, exactly popupSize's heights. Another row height or spacing needs new sizes there.
    for (int row = 0; row < m_captions.size(); ++row) {
        QLabel* caption = m_captions.at(row);
        QLabel* value = m_values.at(row);
        caption->setGeometry(Spacing, top, caption->sizeHint().width(), NetTipsRowHeight);
        value->setGeometry(caption->geometry().right() + 1 + Spacing, top, value->sizeHint().width(),
                           NetTipsRowHeight);
        top += NetTipsRowHeight + Spacing;
    }
}
