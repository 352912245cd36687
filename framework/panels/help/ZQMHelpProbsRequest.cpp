/*
 * Chooses the problem list's endpoint by role and turns the reply's array into models.
 */
#include "ZQMHelpProbsRequest.h"

#include "ZQMHelpProsModel.h"
#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"
#include "session/ZQRoleSource.h"

#include <QJsonArray>

QString ZQMHelpProbsRequest::requestUrl() const {
    return Enviroment::decorateURLString(m_role.isTeacher() ? ZQM_HELP_PROBLEMS_API_TEACHER()
                                                            : ZQM_HELP_PROBLEMS_API_STUDNET());
}

QVariant ZQMHelpProbsRequest::parseJSON(const QJsonValue& data) {
    QList<ZQMHelpProsModel> problems;
    // Elements that initWithInfo gives no model for are skipped, so the list can be shorter than
    // the array.
    for (const QJsonValue& element : data.toArray())
        if (const auto problem = ZQBaseObject::initWithInfo<ZQMHelpProsModel>(element))
            problems.append(*problem);
    return QVariant::fromValue(problems);
}
