// Models filled from JSON by property name, archived, copied and compared.
#include "model/ZQBaseObject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

class TestSeat : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString label MEMBER label)
public:
    int index = -1;
    QString label;
};

class TestRoom : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 userid MEMBER userid)
    Q_PROPERTY(qint64 delta MEMBER delta)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double ratio MEMBER ratio)
    Q_PROPERTY(bool open MEMBER open)
    Q_PROPERTY(QJsonObject extra MEMBER extra)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(TestSeat seat MEMBER seat)
    Q_PROPERTY(QList<TestSeat> seats MEMBER seats)
public:
    quint64 userid = 0;
    qint64 delta = 7;
    QString name = "initial";
    double ratio = 0;
    bool open = false;
    QJsonObject extra;
    QStringList tags;
    TestSeat seat;
    QList<TestSeat> seats;
};

TEST(Model, FillsByNameConvertingLikeAMapper) {
    const struct {
        const char* input;
        std::function<void(const TestRoom&)> check;
    } cases[] = {
        {R"({"userid": 12345678901, "name": "Amy", "ratio": 0.75, "open": true})",
         [](const TestRoom& r) {
             EXPECT_EQ(r.userid, 12345678901ull);
             EXPECT_EQ(r.name, "Amy");
             EXPECT_DOUBLE_EQ(r.ratio, 0.75);
             EXPECT_TRUE(r.open);
         }},
        // Texts fill numbers and flags; numbers fill texts.
        {R"({"userid": "42", "delta": "-3", "ratio": "1.5", "open": "yes", "name": 17})",
         [](const TestRoom& r) {
             EXPECT_EQ(r.userid, 42u);
             EXPECT_EQ(r.delta, -3);
             EXPECT_DOUBLE_EQ(r.ratio, 1.5);
             EXPECT_TRUE(r.open);
             EXPECT_EQ(r.name, "17");
         }},
        {R"({"open": 0, "name": 2.5})",
         [](const TestRoom& r) {
             EXPECT_FALSE(r.open);
             EXPECT_EQ(r.name, "2.5");
         }},
        // Members the model lacks are ignored; missing ones keep their values;
        // values that do not convert leave the property alone.
        {R"({"unknown": 1, "delta": "many", "ratio": {}})",
         [](const TestRoom& r) {
             EXPECT_EQ(r.delta, 7);
             EXPECT_EQ(r.name, "initial");
             EXPECT_DOUBLE_EQ(r.ratio, 0);
         }},
        {R"({"seat": {"index": 2, "label": "B"}, "seats": [{"index": 0}, 5, {"index": "1", "label": "x"}],
             "tags": ["a", "b"], "extra": {"k": [1]}})",
         [](const TestRoom& r) {
             EXPECT_EQ(r.seat.index, 2);
             EXPECT_EQ(r.seat.label, "B");
             ASSERT_EQ(r.seats.size(), 2); // the element that is no object is skipped
             EXPECT_EQ(r.seats[1].index, 1);
             EXPECT_EQ(r.tags, (QStringList{"a", "b"}));
             EXPECT_EQ(r.extra["k"].toArray().first().toInt(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto room = ZQBaseObject::initWithInfo<TestRoom>(QJsonValue(json(c.input)));
        ASSERT_TRUE(room.has_value());
        c.check(*room);
    }
}

TEST(Model, GivesNothingForAnythingButAnObject) {
    for (const QJsonValue& value : {QJsonValue(), QJsonValue(3), QJsonValue("x"), QJsonValue(QJsonArray{})})
        EXPECT_FALSE(ZQBaseObject::initWithInfo<TestRoom>(value).has_value());
}

TEST(Model, ArchiveCopyAndJsonKeepEveryProperty) {
    const auto room = ZQBaseObject::initWithInfo<TestRoom>(QJsonValue(json(
        R"({"userid": 9007199254740993, "delta": -1, "name": "n", "ratio": 0.1, "open": true,
            "extra": {"a": "b"}, "tags": ["t"], "seat": {"index": 3}, "seats": [{"index": 4, "label": "L"}]})")));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->userid, 9007199254740993ull); // beyond a double's exact range

    const auto restored = ZQBaseObject::unarchive<TestRoom>(room->archive());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isEqualToModel(*room));
    EXPECT_EQ(restored->userid, room->userid);
    EXPECT_EQ(restored->seats.first().label, "L");

    TestRoom copy = *room;
    EXPECT_TRUE(copy.isEqualToModel(*room));
    copy.seats[0].label = "changed";
    EXPECT_FALSE(copy.isEqualToModel(*room));

    EXPECT_EQ(room->toJson()["seat"].toObject()["index"].toInt(), 3);
    EXPECT_FALSE(ZQBaseObject::unarchive<TestRoom>("not cbor").has_value());
}

} // namespace

#include "ZQBaseObjectTest.moc"
