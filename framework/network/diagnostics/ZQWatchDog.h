#pragma once

#include <QString>
#include <QVariantMap>

class QMenuBar;

// The testers' data file: "backdoor.plist" in the configuration folder replaces
// the line check's results and some media statistics. The folder is never
// created here; testers make it, and when it holds neither the file nor its
// template "backdoor-bk.plist", the template is written for them.
class ZQWatchDog {
public:
    static constexpr const char* BackdoorFileName = "backdoor.plist";
    static constexpr const char* TemplateFileName = "backdoor-bk.plist";

    // "TandeoConfig" in the user's data folder (the temporary folder when there is none).
    static QString standardDataDirectory();

    // The files of the given configuration folder.
    explicit ZQWatchDog(QString dataDirectory = standardDataDirectory())
        : m_dataDirectory(std::move(dataDirectory)) {}

    QString dataDirectory() const { return m_dataDirectory; }

    bool isBackdoorEnable() const;
    // The file as a dictionary, read afresh; empty when absent or not a dictionary.
    QVariantMap backdoorData() const;
    // Writes the template when neither file exists; a missing folder makes it a no-op.
    void dataReady() const;
    static QVariantMap defaultData();

    // Whether the main menu's "LiveRoom" menu has its "NativeRoom" item
    // ticked; false when either is missing.
    static bool isLiveRoomEnable(const QMenuBar& mainMenu);

private:
    QString filePath(const char* name) const;

    QString m_dataDirectory;
};
