/*
 * Checks how colours are built from hex text, integers and fractions. Text goes through two
 * parsers that fail differently, one with an invalid colour and one with opaque black, so each
 * table row holds both expectations. Results are turned into 0-255 channels before comparing,
 * which keeps QColor's finer internal precision out of the tests.
 */
#include "ui/ZQColor.h"

#include <QColor>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Validity is lost here: an invalid QColor also gives 0, 0, 0, 255.
Rgba rgba(const QColor& color) {
    return {color.red(), color.green(), color.blue(), color.alpha()};
}

const Rgba White{255, 255, 255, 255};
const Rgba Black{0, 0, 0, 255};
const Rgba Orange{255, 165, 0, 255};

} // namespace

TEST(ZQColorTest, HexStringsFollowTheirOwnRules) {
    struct Case {
        const char* text;
        std::optional<Rgba> hexString; // colorWithHexString; nothing = no colour
        Rgba hexColorString;           // colorWithHexColorString
    };
    const Case cases[] = {
        {"#fff", White, Black}, // short forms: widened, or too short for the other
        {"FFF", White, Black},
        {"#ffa500", Orange, Orange},
        {"FFA500", Orange, Orange},
        {"0XFFA500", std::nullopt, Orange}, // the other one lower-cases before dropping "0x"
        {"#12345", std::nullopt, Black},    // five digits: no colour / black
        {"#12", std::nullopt, Black},
        {"#1234567", std::nullopt, Black},
        {"", std::nullopt, Black},
        {"zz10gg", Rgba{0, 16, 0, 255}, Rgba{0, 16, 0, 255}}, // pairs that do not parse give 0
        {"1g2h3i", Rgba{1, 2, 3, 255}, Rgba{1, 2, 3, 255}},   // a pair reads its leading digits
        {"#0xffa500", std::nullopt, Black},                   // only one prefix is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = ZQColor::colorWithHexString(QString::fromUtf8(c.text));
        // Checked apart from the channels, which would let an invalid colour pass for black.
        EXPECT_EQ(color.isValid(), c.hexString.has_value());
        if (c.hexString) {
            EXPECT_EQ(rgba(color), *c.hexString);
        }
        EXPECT_EQ(rgba(ZQColor::colorWithHexColorString(QString::fromUtf8(c.text))), c.hexColorString);
    }
    // The opacity is a fraction here: 0.5 * 255 = 127.5, expected as 128.
    EXPECT_EQ(ZQColor::colorWithHexString("#ffa500", 0.5).alpha(), 128);
}

TEST(ZQColorTest, IntegerValueFromHexString) {
    const std::pair<const char*, quint32> cases[] = {
        {"ff", 0xff},
        {"0x1A2b", 0x1a2b},
        {"0X10", 0x10},
        {"12zz", 0x12},
        {"zz12", 0},
        {"", 0},
        {"0x", 0},
        {"0xg1", 0},
        {" 1f", 0},
        {"ffffffff", 0xffffffff},
        {"1ffffffff", 0xffffffff}, // too large: the largest value, never a wrapped one
    };
    // With no hex digit before the first other character the result is 0: "0xg1" gives 0, while
    // "12zz" gives 0x12.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ZQColor::integerValueFromHexString(text), value) << text;
}

TEST(ZQColorTest, ComponentsAndIntegers) {
    EXPECT_EQ(rgba(ZQColor::colorWithRGB(59, 130, 255)), (Rgba{59, 130, 255, 255}));
    EXPECT_EQ(rgba(ZQColor::colorWithRGBA(10, 20, 30, 255)), (Rgba{10, 20, 30, 255}));
    const QColor faint = ZQColor::colorWithRGBA(10, 20, 30, 1);
    EXPECT_EQ(faint.alpha(), 1);
    // QColor stores alpha with limited precision, so 1 / 255 is compared with a tolerance.
    EXPECT_NEAR(faint.alphaF(), 1 / 255.0, 1e-4);
    EXPECT_EQ(rgba(ZQColor::colorWithFloat(0.5, 0.25)), (Rgba{128, 128, 128, 64}));
    EXPECT_EQ(rgba(ZQColor::colorWithHex(0xFFA500)), Orange);
    // The second argument alone sets the opacity; the 0x12 in the top byte does not become alpha.
    EXPECT_EQ(rgba(ZQColor::colorWithHex(0x12FFA500, 0)),
              (Rgba{255, 165, 0, 0})); // bits above the colour ignored
    // Read from the top byte down as red, green, blue and alpha, so 0x80 gives alpha 128.
    EXPECT_EQ(rgba(ZQColor::colorWithAlphaFromHex(0x3B82FF80)), (Rgba{59, 130, 255, 128}));
}
