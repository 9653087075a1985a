#pragma once
// The main window and controller. GUI thread only.

#include <QFrame>

class Win : public QFrame
{
    Q_OBJECT
public:
    // packageFile: a course package given on the command line, or empty.
    explicit Win(const QString &packageFile = QString());
};
