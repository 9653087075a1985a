#pragma once
// Start-up steps shared by the program's entry and the tests: toolkit set-up,
// theme, language choice and translation. GUI thread.

#include <QString>

class Startup
{
public:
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
};
