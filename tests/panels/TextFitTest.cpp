// The fit check of the panel tests: it must find what a person reads as cut
// and stay silent on views that show all their texts.
#include "TextFit.h"
#include "ui/ZQFont.h"
#include "ui/ZQWrapLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The frame is set by hand and no layout is involved, so the check measures exactly the rectangle
// a case names. The parent owns the label. Returning it lets a case change it further, such as
// turning on word wrap or hiding it.
QLabel* label(const QString& text, qreal size, const QRect& frame, QWidget* parent,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* made = new QLabel(text, parent);
    made->setFont(ZQFont::system(size));
    made->setAlignment(alignment);
    made->setGeometry(frame);
    return made;
}

TEST(TextFit, FindsCutTextsAndPassesWholeOnes) {
    const struct {
        const char* name;
        std::function<void(QWidget*)> build;
        // True when the check must report nothing. One reported problem or several count alike as
        // not fitting.
        bool fits;
    } cases[] = {
        {"a clock text in a wide enough label",
         [](QWidget* root) { label(QStringLiteral("99:59"), 13, QRect(10, 10, 44, 16), root); }, true},
        {"a clock text wider than its label",
         [](QWidget* root) { label(QStringLiteral("99:59"), 17, QRect(10, 10, 36, 20), root); }, false},
        // Noto Sans CJK's line is 1.45 em: 17.4 at 12 px, while its glyphs take 12.
        {"a Chinese line in a row lower than its line box",
         [](QWidget* root) { label(QStringLiteral("网络延迟"), 12, QRect(2, 2, 60, 17), root); }, true},
        {"a Chinese text lower than its glyphs",
         [](QWidget* root) { label(QStringLiteral("网络延迟"), 12, QRect(2, 2, 60, 9), root); }, false},
        {"a centred name wider than its label, cut at both ends",
         [](QWidget* root) {
             // Centring splits the overflow between the left and right edges, so a check of the
             // right edge alone would see just half of it.
             label(QStringLiteral("Great achievement"), 16, QRect(0, 0, 138, 24), root, Qt::AlignCenter);
         },
         false},
        {"a label beyond the bottom of its parent",
         [](QWidget* root) {
             auto* panel = new QWidget(root);
             panel->setGeometry(0, 0, 260, 420);
             // The frame runs from y 410 to 442 in a panel 420 high, so 22 of its 32 pixels lie
             // below the panel's edge and are clipped, although the text fits the label itself.
             label(QStringLiteral("Send"), 13, QRect(12, 410, 236, 32), panel, Qt::AlignCenter);
         },
         false},
        {"a wrapped label with a word wider than it",
         [](QWidget* root) {
             QLabel* made = label(QStringLiteral("session=8f3a9c2e7b1d4f6a90c3e5d7b2a4c6e8"), 14,
                                  QRect(0, 0, 200, 60), root);
             // The wrap breaks lines between words, and this 40-character text has no space to
             // break at, so it runs past the 200 pixels even with wrapping on.
             made->setWordWrap(true);
         },
         false},
        {"the same word in a label that breaks it between characters",
         [](QWidget* root) {
             auto* made = new ZQWrapLabel(root);
             made->setFont(ZQFont::system(14));
             made->setText(QStringLiteral("session=8f3a9c2e7b1d4f6a90c3e5d7b2a4c6e8"));
             // The height is asked for last, since it depends on the font and the text, and for
             // the same width of 200 that the label gets.
             made->setGeometry(0, 0, 200, made->heightForWidth(200));
         },
         true},
        {"a row scrolled out of its list's sight",
         [](QWidget* root) {
             auto* list = new QScrollArea(root);
             list->setGeometry(0, 0, 200, 64);
             // Made without a parent because setWidget() below hands it to the scroll area, which
             // then owns it.
             auto* document = new QWidget;
             document->resize(180, 320);
             // Ten rows of 32 pixels fill the 320 of the document, while the list is 64 high, so
             // at most two rows show whole. Text that can be scrolled into view does not count as
             // cut.
             for (int row = 0; row < 10; ++row)
                 label(QStringLiteral("Row %1").arg(row), 13, QRect(0, 32 * row, 180, 32), document);
             list->setWidget(document);
         },
         true},
        {"a button whose face sticks out of its parent",
         [](QWidget* root) {
             auto* bar = new QWidget(root);
             bar->setGeometry(0, 0, 200, 32);
             auto* button = new QPushButton(QStringLiteral("OK"), bar);
             // The button spans x 150 to 230 in a bar 200 wide, so its last 30 pixels are clipped.
             button->setGeometry(150, 0, 80, 32);
         },
         false},
        {"a hidden label that would not fit",
         [](QWidget* root) { label(QStringLiteral("99:59"), 40, QRect(0, 0, 10, 10), root)->hide(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, destroyed with all that was built in it, keeps one case's
        // widgets out of the next.
        QWidget root;
        root.resize(400, 300);
        c.build(&root);
        // Shown after the build, so the children become visible with it; a child hidden explicitly
        // stays hidden, which the last case relies on.
        root.show();
        const QStringList problems = TestSupport::textFitProblems(&root);
        EXPECT_EQ(problems.isEmpty(), c.fits) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
