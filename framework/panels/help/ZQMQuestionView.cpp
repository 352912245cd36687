/*
 * Lists the problem kinds as rows that toggle on a click and collects the ids of the selected ones
 * in m_selected. Each change is reported to the owner through m_selBlock, as a bool that tells
 * whether anything is selected.
 */
#include "ZQMQuestionView.h"

#include "ZQMCusTitleView.h"
#include "ZQMHelpPalette.h"
#include "ui/ZQFont.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace ZQMHelpPalette;

ZQMQuestionView::ZQMQuestionView(const QList<ZQMHelpProsModel>& questions, QWidget* parent)
    : ZQMHelpContentView(parent)
    , m_questions(questions) {
    resize(300, height());
    sectionTitle(QStringLiteral("选择您遇到的问题类型"), QRect(20, 20, 200, 25), this);

    m_scrollView = new QScrollArea(this);
    m_scrollView->setGeometry(0, 59, 300, 211);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackground(m_scrollView->viewport(), Dark);
    auto* document = new ZQMHelpContentView;
    // Each row takes 48 px, 38 of row and 10 of gap; three rows give 3 * 48 + 15 = 159.
    document->resize(300, 48 * int(questions.size()) + 15);
    setBackground(document, Dark);

    for (int i = 0; i < questions.size(); ++i) {
        auto* row = new ZQMCusTitleView(QRect(20, 48 * i, 260, 38), nullptr);
        // Ties the row to its entry in m_questions; rowClick subtracts FirstTag to get the index
        // back.
        row->setProperty("tag", FirstTag + i);
        row->setLeftSpace(14);
        row->setTitleFont(ZQFont::system(16));
        row->setNormalBackColor(Row);
        row->setHoverBackColor(Hover);
        row->setSelBackColor(Selected);
        row->setNormalCornerRadius(4);
        row->setTitleString(questions.at(i).cnContent);
        row->setParent(document);
        row->show();
        connect(row, &QAbstractButton::clicked, this, [this, row] { rowClick(row); });
        m_rows.append(row);
    }
    m_scrollView->setWidget(document);
}

void ZQMQuestionView::rowClick(ZQMCusTitleView* row) {
    const int index = row->property("tag").toInt() - FirstTag;
    if (index < 0 || index >= m_questions.size())
        return;
    const QString id = m_questions.at(index).problemId;
    // Runs inside the row's release handler, which checks selected() afterwards and so keeps the
    // new state. Ids stay in click order: clicking A, B, A, A leaves [B, A].
    row->setSelected(!row->selected());
    if (row->selected())
        m_selected.append(id);
    else
        m_selected.removeOne(id);
    if (m_selBlock)
        m_selBlock(!m_selected.isEmpty());
}
