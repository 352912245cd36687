/*
 * Defines the logging category that database messages are filtered under, named tandeo.database.
 */
#include "ZQDatabaseLog.h"

Q_LOGGING_CATEGORY(lcDatabase, "tandeo.database")
