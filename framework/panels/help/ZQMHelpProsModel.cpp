#include "ZQMHelpProsModel.h"

#include "session/ZQUserManager.h"

QString ZQMHelpProsModel::showContent() const {
    return ZQUserManager::sharedManager().isTeacher() ? enContent : cnContent;
}
