#pragma once

#include <QString>

// Folders of the cache subsystem.
class ZQFileManager {
public:
    // The log folder: "zqmathlogs" in the caches folder, or in the temporary
    // folder when there is none. Not created here.
    static QString logsPath();
};
