#pragma once
// A screen of the side panel: a head with a back button and a title, and a
// kinetic scroll area whose content widget the screen replaces. Starts hidden.
// GUI thread only.

#include <QWidget>

class BButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class WPane : public QWidget
{
    Q_OBJECT
public:
    explicit WPane(QWidget *parent = nullptr);

    QWidget *titleRow;
    QWidget *content;          // the scroll area's content widget
    QVBoxLayout *paneLayout;
    QVBoxLayout *headLayout;
    QHBoxLayout *titleLayout;
    QLabel *title;
    BButton *back;
    QScrollArea *scroll;

    // Makes widget the scroll area's content; the old one is deleted later.
    void setContent(QWidget *widget);
};
