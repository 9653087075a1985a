/*
 * Carries out the steps that precede the main window: setUpToolkit() ahead of the application
 * object, prepareApplication() after it, then loadSettings(). The order matters, because the
 * dialogs loadSettings() may open take their fonts and style sheet from prepareApplication(). The
 * settings travel in the global CONFIG, whose plang selects the translation.
 */
#include "shell/Startup.h"

#include "shell/Config.h"
#include "shell/Database.h"
#include "shell/Hosts.h"
#include "shell/Theme.h"
#include "shell/WDialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QResource>
#include <QThread>
#include <QTranslator>

void Startup::setUpToolkit()
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    // Qt reads these settings while the application object is built. Round turns a screen scale of
    // 1.25 into 1 and 1.5 into 2.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

int Startup::loadSettings()
{
    if (!Database::open())
        return showDbErr();
    Hosts::load(Database::folder(), Hosts::TrustLater);   // trusted once the window shows

    CONFIG = new Config();
    CONFIG->load();
    // Set before the language dialog can open, since the attribute acts on windows as they are
    // created.
    chooseSurface(CONFIG->vgpu);
    if (CONFIG->plang.isEmpty()) {
        CONFIG->plang = chooseLanguage(QLocale::languageToString(QLocale::system().language()));
        CONFIG->set("plang", CONFIG->plang.toUtf8());
    }
    installTranslation();
    return -1;
}

void Startup::chooseSurface(bool gpu)
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, !gpu);
}

void Startup::prepareApplication()
{
    // Comes first: the fonts, the icon and the style sheet's images are all read from ":/" paths.
    initResources();
    addFonts();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setApplicationName("Kestrova");
    QApplication::setApplicationVersion("5.3.2.32");
    QApplication::setDesktopFileName("org.kestrova.Kestrova");
    QApplication::setWindowIcon(QIcon(":/skin/icon"));

    QPalette palette = QApplication::palette();
    // Qt styles that etch disabled text draw a second copy of it in this colour; alpha 0 hides
    // that copy.
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(0, 0, 0, 0));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(Theme::styleSheet());
}

// The fonts are stored uncompressed (cmake/Resources.cmake) and registered
// where they lie in the program's pages. Registered by resource name, each
// file would be read onto the heap twice: once by the font database, once by
// FreeType.
void Startup::addFonts()
{
    for (const char *name : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"}) {
        const QResource font(QString::fromLatin1(name));
        const auto *bytes = reinterpret_cast<const char *>(font.data());
        // fromRawData() copies nothing, so the bytes must outlive the font; built-in resource data
        // stays for the whole run.
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(bytes, int(font.size())));
    }
}

QString Startup::chooseLanguage(const QString &systemLanguage)
{
    auto *dialog = new WDialog();
    dialog->setTitle(QApplication::applicationName() + " Language");
    auto *list = new QListWidget();
    list->addItems(LANGUAGES);
    const int row = LANGUAGES.indexOf(systemLanguage);
    // "Arabic" gives row 0; "French" gives -1 and so row 1.
    list->setCurrentRow(row >= 0 ? row : 1);
    dialog->setBody(list);
    // The list lives on after the dialog closes: its row is read afterwards.
    QString chosen = list->currentItem()->text();
    // Connected after the preselection, which chosen already holds. The lambda refers to a local
    // variable, so the dialog must be gone before this method returns.
    QObject::connect(list, &QListWidget::currentTextChanged, [&chosen](const QString &t) { chosen = t; });
    dialog->addButton("Select", [dialog] { dialog->setResult(QDialog::Accepted); });
    QPointer<WDialog> guard(dialog);
    dialog->exec();
    delete guard.data();   // no-op when the button's deleteLater already ran
    return chosen;
}

void Startup::installTranslation()
{
    auto *translator = new QTranslator(qApp);
    translator->load(":/qm/" + CONFIG->plang + ".qm");
    QApplication::installTranslator(translator);
    // Must follow the install. Without an entry translate() returns "direction" itself, and ltr
    // becomes false.
    CONFIG->ltr = QApplication::translate("QObject", "direction") == "ltr";
}

int Startup::showDbErr()
{
    auto *dialog = new WDialog();
    dialog->addButton(QApplication::translate("QObject", "Close APP"));
    dialog->setMessage(QApplication::translate("QObject", "DbErr."));
    return dialog->exec();
}
