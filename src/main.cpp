// Program entry: toolkit set-up, theme, the one program per data folder,
// database, settings, language, main window.

#include "controller/Win.h"
#include "shell/Database.h"
#include "shell/SingleInstance.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Startup::setUpToolkit();
    QApplication app(argc, argv);
    Startup::prepareApplication();

    // The one optional argument: a course package file to import. A program
    // already running on the same data folder takes it instead.
    const QStringList args = app.arguments();
    const QString packageFile = args.size() > 1 ? args.at(1) : QString();
    SingleInstance instance(Database::folder());
    if (instance.handOver(packageFile))
        return 0;

    const int early = Startup::loadSettings();
    if (early >= 0)
        return early;

    int code;
    {
        Win win(packageFile);
        QObject::connect(&instance, &SingleInstance::Received, &win, &Win::openPackage);
        instance.deliver();
        code = app.exec();
    }
    return code;
}
