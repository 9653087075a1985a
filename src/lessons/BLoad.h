#pragma once
// A caption button with a loading indicator: while busy it shows the
// indicator and ignores clicks. GUI thread only.

#include <QFrame>

class QLabel;
class WLoad;

class BLoad : public QFrame
{
    Q_OBJECT
public:
    BLoad(const QString &caption, QWidget *parent = nullptr);

    // Busy shows the indicator and makes clicks do nothing.
    void SetBusy(bool busy);
    bool Busy() const { return busy; }
    WLoad *Indicator() const { return indicator; }
    QLabel *Caption() const { return caption; }

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool busy = false;
    WLoad *indicator = nullptr;
    QLabel *caption = nullptr;
};
