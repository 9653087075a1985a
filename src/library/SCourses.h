#pragma once
// The course library: every course of the database, most recently used first,
// filtered by the pane's search; head buttons for adding a course package, the
// scheduled downloads and the settings. Built once by the side panel.
// GUI thread only.

#include "shell/WSPane.h"

#include <QByteArray>
#include <QList>

class BButton;
class WCourse;

class SCourses : public WSPane
{
    Q_OBJECT
public:
    explicit SCourses(QWidget *parent = nullptr);

    BButton *addButton;         // "Add Course": import a package file
    BButton *downloadsButton;   // connected by the side panel
    BButton *settingsButton;    // connected by the side panel

    // Rebuilds the list from the database; true when at least one course is
    // listed (the screen is then shown), false otherwise (left hidden).
    bool refresh();
    // filter: as the pane hands it over (lower case); matched case-sensitively
    // against the raw stored name and description.
    void search(const QString &filter) override;
    QList<WCourse *> courses() const;

signals:
    void OpenCourse(const QByteArray &lid, const QByteArray &cid);
    // A course was added or removed: the side panel shows the library again.
    void Changed();

private:
    WCourse *addCourse(const QByteArray &lid, const QByteArray &cid, const QString &path, const QByteArray &info);
    void importPackage();
};
