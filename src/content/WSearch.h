#pragma once
// A row of the content view that the pane's search can filter: it keeps a name
// and a description to compare with the filter. GUI thread only.

#include <QFrame>
#include <QString>

class WSearch : public QFrame
{
    Q_OBJECT
public:
    explicit WSearch(QWidget *parent = nullptr) : QFrame(parent) {}

    QString searchName;   // item rows: lower case; segments: as in the document
    QString searchDesc;

public slots:
    // filter: already in lower case. Shows or hides the widget; returns whether
    // it stays visible.
    virtual bool search(const QString &filter) = 0;
};
