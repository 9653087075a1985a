#pragma once
// A pane with a search field: typing hides the list, and 1.5 s after the last
// edit the pane's search runs with the lower-case text. GUI thread only.

#include "shell/WPane.h"

#include <QTimer>

class BButton;
class QLineEdit;
class WLoad;

class WSPane : public WPane
{
    Q_OBJECT
public:
    explicit WSPane(QWidget *parent = nullptr);

    // Delay after the last edit before the search runs: typing is not interrupted.
    static constexpr int SEARCH_DELAY_MS = 1500;

    QWidget *searchBox;
    QLineEdit *searchText;
    QTimer searchDelay;
    WLoad *loading;
    BButton *searchButton;
    BButton *closeButton;

    // Empties the text, shows the title row and hides the search field.
    void resetSearch();

public slots:
    // filter: lower case. Panes whose content can be searched override it.
    virtual void search(const QString &filter);

private:
    void openSearch();
    void textEdited();
    void runSearch();
    void closeSearch();
    void stopPending();
};
