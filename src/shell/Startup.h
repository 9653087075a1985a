#pragma once
// Start-up steps shared by the program's entry and the tests: toolkit set-up,
// theme, language choice and translation. GUI thread.

#include <QString>

class Startup
{
public:
    // Before the application object: GUI thread priority and toolkit attributes.
    static void setUpToolkit();
    // After prepareApplication: database, hosts, settings, drawing surface,
    // language and translation. Returns -1 when the main window may be built,
    // otherwise the exit code (the database could not be opened).
    static int loadSettings();
    // Without GPU rendering the windows are made raster-only, so no OpenGL
    // driver is loaded; Win re-makes its window when a GPU renderer comes later.
    static void chooseSurface(bool gpu);
    // Registers the built-in resources (fonts, images, translations).
    static void initResources();
    // Application identity, fonts, palette and style sheet (steps after the
    // application object exists and before the database opens).
    static void prepareApplication();
    // The first-run language dialog; returns the chosen language. The row whose
    // text equals systemLanguage is preselected, otherwise "English".
    static QString chooseLanguage(const QString &systemLanguage);
    // Installs the translation for CONFIG->plang and sets the direction flag.
    static void installTranslation();
    // Shows the "DbErr." dialog and returns its result.
    static int showDbErr();

private:
    // Registers the built-in fonts.
    static void addFonts();
};
