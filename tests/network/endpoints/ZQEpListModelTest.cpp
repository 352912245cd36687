/*
 * Feeds small JSON objects to ZQEpListModel::fromInfo and checks the two host lists that come out.
 * Each list is read on its own: a value that is not an array gives an empty list, and an unusable
 * entry is dropped without taking its neighbours along.
 */
#include "network/endpoints/ZQEpListModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(EpListModel, ReadsBothListsAndTreatsMissingAsEmpty) {
    const struct {
        const char* info;
        QStringList cn;
        QStringList fgn;
    } cases[] = {
        {R"({"CN":["a.ep","1.2.3.4"],"FGN":["b.ep"]})", {"a.ep", "1.2.3.4"}, {"b.ep"}},
        {R"({"CN":["a.ep"]})", {"a.ep"}, {}},
        {R"({"FGN":["b.ep"]})", {}, {"b.ep"}},
        {R"({})", {}, {}},
        {R"({"CN":"a.ep","FGN":[1,"b.ep",null]})", {}, {"b.ep"}},
        // Each entry becomes an argument of the ping tool: only host names and addresses stay.
        {R"j({"CN":["-oProxyCommand=x","a b","a..b","1.2.3.4;id","::1","c.ep"],"FGN":["$(id)","b.ep"]})j",
         {"::1", "c.ep"},
         {"b.ep"}},
    };
    for (const auto& c : cases) {
        const ZQEpListModel model = ZQEpListModel::fromInfo(QJsonDocument::fromJson(c.info).object());
        EXPECT_EQ(model.CNArray, c.cn) << c.info;
        EXPECT_EQ(model.FGNArray, c.fgn) << c.info;
    }
    // A default QJsonValue is JSON null, so an info that is no object at all must also read as
    // empty.
    EXPECT_TRUE(ZQEpListModel::fromInfo(QJsonValue()).CNArray.isEmpty());
}
