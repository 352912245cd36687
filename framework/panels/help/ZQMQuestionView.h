#pragma once

#include "ZQMHelpContentView.h"
#include "ZQMHelpProsModel.h"

#include <QList>
#include <QStringList>
#include <functional>

class QScrollArea;
class ZQMCusTitleView;

// The help form's problem list: rows toggled on and off by clicks, each
// click telling `SelBlock` whether any problem is selected.
class ZQMQuestionView : public ZQMHelpContentView {
    Q_OBJECT

public:
    static constexpr int FirstTag = 555;

    explicit ZQMQuestionView(const QList<ZQMHelpProsModel>& questions, QWidget* parent = nullptr);

    void setSelBlock(std::function<void(bool)> block) { m_selBlock = std::move(block); }
    // The selected problems' ids in the order they were selected.
    QStringList selQues() const { return m_selected; }
    QList<ZQMCusTitleView*> rows() const { return m_rows; }
    QScrollArea* scrollView() const { return m_scrollView; }

private:
    void rowClick(ZQMCusTitleView* row);

    QList<ZQMHelpProsModel> m_questions;
    QStringList m_selected;
    std::function<void(bool)> m_selBlock;
    QList<ZQMCusTitleView*> m_rows;
    QScrollArea* m_scrollView;
};
