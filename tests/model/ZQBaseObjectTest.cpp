// Models filled from JSON by property name, archived, copied and compared.
#include "model/ZQBaseObject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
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
        // A fraction fills a text in the shortest form that reads back as the same number.
        {R"({"name": 0.1})", [](const TestRoom& r) { EXPECT_EQ(r.name, "0.1"); }},
        {R"({"name": 0.30000000000000004})",
         [](const TestRoom& r) { EXPECT_EQ(r.name, "0.30000000000000004"); }},
        {R"({"name": -1234.5678})", [](const TestRoom& r) { EXPECT_EQ(r.name, "-1234.5678"); }},
        {R"({"name": 12345678901})", [](const TestRoom& r) { EXPECT_EQ(r.name, "12345678901"); }},
        {R"({"name": true})", [](const TestRoom& r) { EXPECT_EQ(r.name, "1"); }},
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
        // Null elements of a list are skipped like any element of the wrong type.
        {R"({"tags": [null, "a", 2.5, {}], "seats": [null, {"index": 1}]})",
         [](const TestRoom& r) {
             EXPECT_EQ(r.tags, (QStringList{"a", "2.5"}));
             ASSERT_EQ(r.seats.size(), 1);
             EXPECT_EQ(r.seats[0].index, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto room = ZQBaseObject::initWithInfo<TestRoom>(QJsonValue(json(c.input)));
        ASSERT_TRUE(room.has_value());
        c.check(*room);
    }
}

// A JSON null is no value: every member given as null keeps what it held, so a
// reply that sends null for a text, list, object or model spoils nothing.
TEST(Model, NullKeepsEveryValue) {
    auto room = ZQBaseObject::initWithInfo<TestRoom>(QJsonValue(json(
        R"({"userid": 3, "delta": 4, "name": "n", "ratio": 0.5, "open": true, "extra": {"a": 1},
            "tags": ["t"], "seat": {"index": 2, "label": "S"}, "seats": [{"index": 1}]})")));
    ASSERT_TRUE(room);
    const QJsonObject before = room->toJson();
    room->fillWithInfo(json(R"({"userid": null, "delta": null, "name": null, "ratio": null, "open": null,
                                "extra": null, "tags": null, "seat": null, "seats": null})"));
    EXPECT_EQ(room->toJson(), before);

    // A new model, nested ones included, keeps its initial values.
    const auto fresh = ZQBaseObject::initWithInfo<TestRoom>(
        QJsonValue(json(R"({"name": null, "delta": null, "seat": {"index": null, "label": "L"}})")));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name, "initial");
    EXPECT_EQ(fresh->delta, 7);
    EXPECT_EQ(fresh->seat.index, -1);
    EXPECT_EQ(fresh->seat.label, "L");
}

class TestOutgoing : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QStringList list MEMBER list)
    Q_PROPERTY(std::optional<QStringList> maybeList MEMBER maybeList)
    Q_PROPERTY(std::optional<double> number MEMBER number)
    Q_PROPERTY(QList<TestSeat> seats MEMBER seats)
public:
    QString text;
    QStringList list;
    std::optional<QStringList> maybeList;
    std::optional<double> number;
    QList<TestSeat> seats;
};

// Written with empty values left out: only what is absent goes; an empty list
// is a value of its own and is written as [].
TEST(Model, LeavesOutOnlyAbsentValues) {
    const struct {
        const char* name;
        std::function<void(TestOutgoing&)> fill;
        const char* written;
    } cases[] = {
        {"nothing set", [](TestOutgoing&) {}, R"({"list": [], "seats": []})"},
        {"empty text and empty optional list",
         [](TestOutgoing& m) {
             m.text = QStringLiteral("");
             m.maybeList = QStringList();
         },
         R"({"text": "", "list": [], "maybeList": [], "seats": []})"},
        {"values",
         [](TestOutgoing& m) {
             m.text = "t";
             m.list = {"a"};
             m.maybeList = QStringList{"b"};
             m.number = 0.0;
             m.seats = {TestSeat()};
         },
         R"({"text": "t", "list": ["a"], "maybeList": ["b"], "number": 0, "seats": [{"index": -1}]})"},
    };
    for (const auto& c : cases) {
        TestOutgoing model;
        c.fill(model);
        EXPECT_EQ(model.toJson(ZQModelJson::Empty::Omitted), json(c.written)) << c.name;
    }
}

// Read back, an empty list stays an empty list and a missing one stays absent.
TEST(Model, OptionalListTellsEmptyFromAbsent) {
    for (const char* text : {R"({})", R"({"maybeList": []})", R"({"maybeList": ["x"]})"}) {
        const auto model = ZQBaseObject::initWithInfo<TestOutgoing>(QJsonValue(json(text)));
        ASSERT_TRUE(model);
        const auto again =
            ZQBaseObject::initWithInfo<TestOutgoing>(QJsonValue(model->toJson(ZQModelJson::Empty::Omitted)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->maybeList, model->maybeList) << text;
        EXPECT_EQ(model->maybeList.has_value(), QByteArray(text) != "{}") << text;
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
