#pragma once

#include "ZQPreClassTestContext.h"
#include "ZQPreClassTestManager.h"
#include "http/ZQRequestError.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// The machine and network facts of a classroom: one collection runs six tasks
// of the pre-class test (no courseware) and posts their merged result, with
// the classroom, the user and the client, to the classroom's
// terminal-information endpoint. A collector released before its tasks end
// posts nothing. Main thread only.
class ZQRoomInfoCollecter : public QObject {
    Q_OBJECT
public:
    // The parsed reply and the sender's error, as the sender delivers them.
    using Complete =
        std::function<void(const QVariant& response, const std::optional<ZQRequestError>& error)>;

    explicit ZQRoomInfoCollecter(const ZQPreClassTestContext& context, QObject* parent = nullptr);

    // Starts the collection and returns at once. The ids are the room's id
    // and the user's id written in decimal; an empty one goes out as 0 in the
    // body, and without a room id the upload fails without being sent.
    void collectRoomInfoBy(const QString& classID, const QString& uid, Complete complete = {});
    // Completes it: the upload body is the result with the five entries of
    // the classroom added.
    void onAllTaskCompleted(QVariantMap result, const QString& classID, const QString& uid,
                            Complete complete);

    // {"memoryUsage": "30%", "accountId", "classroomId", "clientType": "Mac",
    // "tandeoAppVersion"} over the result.
    static QVariantMap uploadBody(QVariantMap result, const QString& classID, const QString& uid);

    std::shared_ptr<ZQPreClassTestManager> preClassTestManager() const { return m_preClassTestManager; }
    void setPreClassTestManager(std::shared_ptr<ZQPreClassTestManager> manager) {
        m_preClassTestManager = std::move(manager);
    }

private:
    ZQPreClassTestContext m_context;
    std::shared_ptr<ZQPreClassTestManager> m_preClassTestManager;
};
