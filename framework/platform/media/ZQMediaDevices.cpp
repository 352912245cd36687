#include "ZQMediaDevices.h"

#include "ZQMediaModule.h"

namespace {

class ZQNoMediaDevices : public ZQMediaDevices {
public:
    QList<ZQMediaDevice> audioInputs() override { return {}; }
    QList<ZQMediaDevice> audioOutputs() override { return {}; }
    QList<ZQMediaDevice> videoInputs() override { return {}; }
    ZQMediaDevice defaultAudioInput() override { return {}; }
    ZQMediaDevice defaultAudioOutput() override { return {}; }
    ZQMediaDevice defaultVideoInput() override { return {}; }
    QObject* watchAudioDevices(QObject*, std::function<void()>) override { return nullptr; }
};

} // namespace

ZQMediaDevices& ZQMediaDevices::system() {
    if (ZQMediaDevices* devices = ZQMediaModule::shared().part<ZQMediaDevices>())
        return *devices;
    static ZQNoMediaDevices none;
    return none;
}
