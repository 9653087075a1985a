#pragma once
// Playback time label: "position/total" or, in remaining mode, "-left/total".
// A click toggles the mode. GUI thread only.

#include <QLabel>

class LTime : public QLabel
{
    Q_OBJECT
public:
    explicit LTime(QWidget *parent = nullptr);

    // Total seconds and the clock format used for both parts ("ss", "m:ss", ...).
    void SetTotal(int seconds, const QString &format);
    void SetTime(int second);
    bool Remaining() const { return remaining; }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QString Clock(int seconds) const;
    void Redraw();

    int total = 0;
    int current = 0;
    bool remaining = false;
    QString format;
};
