// Program entry: toolkit set-up, theme, database, settings, language, main window.

#include "controller/Win.h"
#include "shell/Config.h"
#include "shell/Database.h"
#include "shell/Hosts.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QLocale>
#include <QThread>

int main(int argc, char **argv)
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QApplication app(argc, argv);
    Startup::prepareApplication();

    if (!Database::open())
        return Startup::showDbErr();
    Hosts::load(Database::folder());

    CONFIG = new Config();
    CONFIG->load();
    if (CONFIG->plang.isEmpty()) {
        CONFIG->plang = Startup::chooseLanguage(QLocale::languageToString(QLocale::system().language()));
        CONFIG->set("plang", CONFIG->plang.toUtf8());
    }
    Startup::installTranslation();

    // The one optional argument: a course package file to import.
    const QStringList args = app.arguments();
    int code;
    {
        Win win(args.size() > 1 ? args.at(1) : QString());
        code = app.exec();
    }
    return code;
}
