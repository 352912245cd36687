/*
 * Picks enContent when the shared user manager reports a teacher, otherwise cnContent.
 */
#include "ZQMHelpProsModel.h"

#include "classroom/user/ZQUserManager.h"

QString ZQMHelpProsModel::showContent() const {
    return ZQUserManager::sharedManager().isTeacher() ? enContent : cnContent;
}
