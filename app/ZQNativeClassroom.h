#pragma once

#include "classroom-window/ZQMathViewController.h"
#include "classroom-window/layout/ZQClassroomVideoLayouts.h"
#include "classroom-window/tiles/modes/ZQMTileFactory.h"
#include "speech/reporter/ZQCloudSpeechKeyChain.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

class ZQAppServices;

// The native classroom window as the program makes it for a classroom page:
// its businesses over the program's objects, the tiles of each viewing role,
// the classroom's layouts, and the speech scoring of the live business with
// the process's speech reporters. Made once by the composition root, after
// everything it uses.
class ZQNativeClassroom {
public:
    explicit ZQNativeClassroom(ZQAppServices& app);
    ZQNativeClassroom(const ZQNativeClassroom&) = delete;
    ZQNativeClassroom& operator=(const ZQNativeClassroom&) = delete;

    // What the main web container makes a native classroom page into.
    ZQMathViewControllerFactory windowFactory();

    ZQMVideoModeFactory& tiles() { return m_tiles; }
    ZQCloudSpeechReporterHolder& speechReporters() { return m_speechReporters; }

private:
    ZQAppServices& m_app;
    ZQMTileFactory m_tiles;
    ZQClassroomVideoLayouts m_layouts;
    ZQCloudSpeechKeyChain m_speechKeyChain;
    ZQCloudSpeechUtility m_speechUtility;
    ZQCloudSpeechReporterHolder m_speechReporters;
};
