#pragma once
// Head bar over the player area: the application title and the window
// buttons (the main window connects them). GUI thread only.

#include <QFrame>
#include <QUrl>

class BButton;
class QPushButton;

class WHead : public QFrame
{
    Q_OBJECT
public:
    explicit WHead(QWidget *parent = nullptr);

    void SetPinned(bool pinned);
    void SetWindowState(bool maximized, bool fullScreen);
    // The web site's home page the title opens.
    static QUrl HomeUrl();

    QPushButton *Title() const { return title; }
    BButton *Pin() const { return pin; }
    BButton *Min() const { return min; }
    BButton *Max() const { return max; }
    BButton *Norm() const { return norm; }
    BButton *Full() const { return full; }
    BButton *Close() const { return close; }

private:
    QPushButton *title;
    BButton *pin;
    BButton *min;
    BButton *max;
    BButton *norm;
    BButton *full;
    BButton *close;
};
