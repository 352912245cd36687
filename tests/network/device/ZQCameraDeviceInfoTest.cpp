/*
 * Asks for cameras at indexes just outside the current list, and by an unknown id, and expects
 * null, empty or -1 results.
 */
#include "network/device/ZQCameraDeviceInfo.h"

#include <gtest/gtest.h>

TEST(Cameras, AnIndexOutsideTheCurrentListGivesNoDevice) {
    // With no camera attached this is 0, which is then itself out of range.
    const int count = ZQCameraDeviceInfo::captureDeviceCount();
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForIndex(count).isNull());
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForIndex(-1).isNull());
    EXPECT_EQ(ZQCameraDeviceInfo::deviceNameForIndex(count), "");
    EXPECT_EQ(ZQCameraDeviceInfo::deviceUniqueIdForIndex(count), "");
    EXPECT_EQ(ZQCameraDeviceInfo::deviceIsFrontFacingForIndex(count), -1);
    EXPECT_TRUE(ZQCameraDeviceInfo::captureDeviceForUniqueId("no such camera").isNull());
}
