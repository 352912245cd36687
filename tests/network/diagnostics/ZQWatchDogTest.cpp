// The testers' data file and its template.
#include "network/diagnostics/ZQWatchDog.h"
#include "DiagnosticsTestSupport.h"
#include "platform/plist/ZQPropertyList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <plist/plist.h>

// The fixture's check() runs while its folder exists, and afterwards the template must be there
// under the name backdoor-bk.plist.
TEST_F(DiagnosticsFixture, TemplateWrittenOnlyIntoAnExistingFolder) {
    Result result;
    auto tool = check(false, 2, result);
    const QString path = QDir(folder.path()).filePath("backdoor-bk.plist");
    ASSERT_TRUE(QFile::exists(path));

    // Read back with libplist itself.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    plist_t root = nullptr;
    // root starts null, so a parse that yields no tree is caught by the assertion that follows.
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    plist_t dns = plist_dict_get_item(root, "dnsCheck");
    ASSERT_NE(dns, nullptr);
    for (const char* key : {"baidu", "line1", "line2", "line4", "frontEnd", "backEnd", "bestLine"}) {
        // Declared inside the loop on purpose: a key whose node yields no number leaves 0 here,
        // instead of passing on the 1 read for the key before it.
        uint64_t value = 0;
        plist_get_uint_val(plist_dict_get_item(dns, key), &value);
        EXPECT_EQ(value, 1u) << key;
    }
    plist_t cpu = plist_dict_get_item(root, "arrayCPU");
    ASSERT_EQ(plist_array_get_size(cpu), 5u);
    char* text = nullptr;
    plist_get_string_val(plist_array_get_item(cpu, 0), &text);
    EXPECT_STREQ(text, "85");
    // plist_get_string_val hands out a copy that the caller frees, while the nodes themselves
    // still belong to root and go with plist_free at the end.
    free(text);
    plist_t quality = plist_dict_get_item(root, "networkQuality");
    ASSERT_EQ(plist_get_node_type(plist_dict_get_item(quality, "txQuality")), PLIST_STRING);
    plist_t notes = plist_dict_get_item(root, "cameraErrorCode说明");
    ASSERT_NE(notes, nullptr);
    plist_get_string_val(plist_dict_get_item(notes, "1501"), &text);
    EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8("没有摄像头使用权限。请检查是否已经打开摄像头权限"));
    free(text);
    plist_free(root);

    // The template alone enables nothing.
    EXPECT_FALSE(watchDog().isBackdoorEnable());
    // The template lies in the folder as backdoor-bk.plist, whereas the test below has to save its
    // data as backdoor.plist before anything is read back.
    EXPECT_TRUE(watchDog().backdoorData().isEmpty());

    // A folder that does not exist is not created.
    const QString missing = QDir(folder.path()).filePath("absent/TandeoConfig");
    // Both absent and its subfolder are missing, so creating either level on the way would be a
    // side effect.
    ZQWatchDog(missing).dataReady();
    EXPECT_FALSE(QDir(missing).exists());
}

TEST_F(DiagnosticsFixture, BackdoorDataReadsEveryType) {
    // Saving the template as the test data gives its values back.
    ZQPropertyList::write(QDir(folder.path()).filePath("backdoor.plist"), ZQWatchDog::defaultData());
    const QVariantMap data = watchDog().backdoorData();
    // Numbers, strings, arrays and nested dictionaries must all survive the trip through the
    // property list file.
    EXPECT_EQ(data.value("localVideoStats").toMap().value("sentBr").toInt(), 199);
    EXPECT_EQ(data.value("arrayMem").toList().value(4).toString(), "75");
    EXPECT_EQ(data.value("networkQuality").toMap().value("rxQuality").toString(), "3");
    EXPECT_EQ(data.value("dnsCheck").toMap().value("bestLine").toInt(), 1);
}
