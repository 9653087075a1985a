#include "controller/Win.h"

#include "shell/Theme.h"

Win::Win(const QString &packageFile)
{
    Q_UNUSED(packageFile);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(352, 198);
    resize(900, 600);
    Theme::buildTitleMetrics();
    show();
}
