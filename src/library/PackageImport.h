#pragma once
// Import of a course package file (*.kvpkg): validates it completely, then
// writes its package row and one course row per course and creates the storage
// folders, all or nothing. GUI thread only (database).

#include <QString>

class QFileDialog;
class QWidget;

class PackageImport
{
public:
    // A publisher's package brings a handful of courses; a thousand is far past
    // any real one and still quick to create folders for, while a package file
    // of the size limit could otherwise declare some 185,000 of them.
    static constexpr int MAX_COURSES = 1000;

    // Imports file; returns an empty string on success, otherwise the
    // translated reason (and nothing was changed).
    static QString importFile(const QString &file);
    // importFile, and on refusal a dialog (parent: parent) with the reason.
    static bool importWithDialog(const QString &file, QWidget *parent);
    // Lets the user pick a package file and imports it; true when one was imported.
    static bool chooseAndImport(QWidget *parent);
    // The package file chooser: opens in an existing folder (documents, else
    // home) with an empty name field and the package filter.
    static QFileDialog *chooser(QWidget *parent);
    // The default storage folder of a package: <documents>/Kestrova/<hex lid>.
    static QString packageFolder(const QString &hexLid);
};
