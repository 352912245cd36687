/*
 * Exercises the helpers that build and change labels, images and flat buttons, using real Qt
 * widgets. The factories are called without a parent, so each test puts the returned widget in a
 * unique_ptr to delete it. Image lookups go to the bundle named by ZQBundle::framework() and need
 * its help icons; an unknown or empty name gives a null image.
 */
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

TEST(FactoryTest, LabelsShowPlainTextAndStarsForNone) {
    std::unique_ptr<QLabel> none(Math::labelWithString(QString()));
    EXPECT_EQ(none->text(), "");
    EXPECT_FALSE(none->autoFillBackground());
    EXPECT_EQ(none->textInteractionFlags(), Qt::NoTextInteraction);

    std::unique_ptr<QLabel> label(Math::labelWithString("<b>Ann</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The setter tells a null string from an empty one: null shows the stars, "" shows nothing.
    // The factory above differs and turns null into an empty text.
    Math::zq_setLableString(label.get(), QString());
    EXPECT_EQ(label->text(), "****");
    Math::zq_setLableString(label.get(), "");
    EXPECT_EQ(label->text(), "");
    Math::zq_setFontSize(label.get(), 15);
    EXPECT_EQ(label->font().pixelSize(), 15);
    // QFont accepts no pixel size of 0, so the helper falls back to the standard size.
    Math::zq_setFontSize(label.get(), 0);
    EXPECT_EQ(label->font().pixelSize(), ZQFont::StandardSize);
}

TEST(FactoryTest, ImagesAndImageButtonsComeFromTheBundle) {
    const QString bundle = ZQBundle::framework();
    EXPECT_EQ(Math::imageByName("help_icon_normal", bundle).size(), QSize(16, 16));
    EXPECT_FALSE(Math::imageByContentName("help_icon_hover.png", bundle).isNull());
    EXPECT_TRUE(Math::imageByName("no_such_image", bundle).isNull());
    EXPECT_TRUE(Math::imageByName("", bundle).isNull());

    std::unique_ptr<QPushButton> button(Math::buttonWithImageName("help_icon_normal", bundle));
    EXPECT_TRUE(button->isFlat());
    EXPECT_FALSE(button->icon().isNull());
    Math::math_setImage(button.get(), QPixmap());
    EXPECT_TRUE(button->icon().isNull());
    Math::math_setHoverImage(button.get(), "help_icon_hover", bundle);
    EXPECT_FALSE(button->icon().isNull());

    std::unique_ptr<QPushButton> titled(Math::buttonWithTitle(QString()));
    EXPECT_TRUE(titled->isFlat());
    EXPECT_EQ(titled->text(), "");
}

TEST(FactoryTest, AButtonHasOneActionThatDiesWithItsTarget) {
    std::unique_ptr<QPushButton> button(Math::buttonWithTitle("Go"));
    QStringList calls;
    auto target = std::make_unique<QObject>();
    Math::addTarget(button.get(), target.get(), [&] { calls << "first"; });
    // Replaces the first action instead of adding to it, so one click appends one entry.
    Math::addTarget(button.get(), target.get(), [&] { calls << "second"; });
    button->click();
    EXPECT_EQ(calls, QStringList{"second"});
    // Once the target is gone the click still happens but runs nothing, so the list keeps its
    // single entry.
    target.reset();
    button->click();
    EXPECT_EQ(calls, QStringList{"second"});
}
