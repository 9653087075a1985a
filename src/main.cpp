// Program entry: toolkit set-up, theme, database, settings, language, main window.

#include "controller/Win.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Startup::setUpToolkit();
    QApplication app(argc, argv);
    Startup::prepareApplication();
    const int early = Startup::loadSettings();
    if (early >= 0)
        return early;

    // The one optional argument: a course package file to import.
    const QStringList args = app.arguments();
    int code;
    {
        Win win(args.size() > 1 ? args.at(1) : QString());
        code = app.exec();
    }
    return code;
}
