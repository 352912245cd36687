/*
 * Chooses between two stored wordings, with no fallback when one is empty.
 */
#include "ZQMHelpProsModel.h"

#include "session/ZQRoleSource.h"

QString ZQMHelpProsModel::showContent(const ZQRoleSource& role) const {
    return role.isTeacher() ? enContent : cnContent;
}
