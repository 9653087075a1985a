/*
 * Defines the category objects that the header declares, with debug and info messages off by
 * default.
 */
#include "shell/Logging.h"

Q_LOGGING_CATEGORY(lcEngine, "kv.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNetwork, "kv.network", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDatabase, "kv.database", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDownloads, "kv.downloads", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImage, "kv.image", QtWarningMsg)
