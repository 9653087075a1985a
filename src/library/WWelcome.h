#pragma once
// What the side panel shows while the library is empty: a short welcome and
// the "Add Course" button that imports a course package. GUI thread only.

#include <QWidget>

class QPushButton;

class WWelcome : public QWidget
{
    Q_OBJECT
public:
    explicit WWelcome(QWidget *parent = nullptr);

    QPushButton *addButton;

signals:
    void Added();   // a package was imported: the side panel shows the library

private:
    void importPackage();
};
