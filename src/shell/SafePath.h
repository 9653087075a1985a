#pragma once
// The one check for every path made from a stored or received value: course
// folders (database rows, the folder chooser, the older database's import),
// image files in a course's "data" folder, media files and download targets.
// Pure functions; any thread.
//
// Contract for callers: build the path, ask isInside (or resolve) right before
// opening, writing or deleting it, and leave the path alone when the answer is
// no. The answer holds for the file system as it is at that moment.

#include <QString>

class SafePath
{
public:
    // A course storage folder that may be used: an absolute path ("/..."), not
    // the root, with no "." or ".." part and no NUL character. Empty and
    // relative paths, Windows-style paths ("C:\x", "\\server\share") and
    // resource paths (":/x") are refused.
    static bool isCourseFolder(const QString &path);

    // Whether path lies strictly inside folder without a link leading out:
    // folder passes isCourseFolder; path is folder, "/" and one or more parts,
    // none of them "." or ".."; and no part below folder that exists is a
    // symbolic link (the last part included), so that opening, writing or
    // deleting path cannot touch anything outside folder. folder itself may be
    // a link: it is the place the user chose.
    static bool isInside(const QString &folder, const QString &path);

    // folder + "/" + relative when that passes isInside, otherwise empty.
    static QString resolve(const QString &folder, const QString &relative);

    // The file of a plain name (SafeName) in a course's data folder
    // ("<course folder>/data"), checked from the course folder: the course
    // folder must pass isCourseFolder and neither the data folder nor the file
    // may be a link. Empty when refused. For every reader of course pictures.
    static QString dataFile(const QString &dataFolder, const QString &name);

    // The default storage area for courses: <documents>/Kestrova.
    static QString storageRoot();
};
