#pragma once
// Pane laid over the player area while a media waits for data: spinner,
// message and a help button. GUI thread only.

#include <QFrame>
#include <QUrl>

class QLabel;
class QPushButton;
class WLoad;

class MLoad : public QFrame
{
    Q_OBJECT
public:
    explicit MLoad(QWidget *parent = nullptr);

    // p >= 1 finishes the pane; otherwise shows the spinner at p and the message
    // (label and help button only when the message is not empty).
    void SetProgress(double p, const QString &message);
    void Finish();
    bool Finished() const { return finished; }
    WLoad *Spinner() const { return spinner; }
    QLabel *Message() const { return label; }
    QPushButton *HelpButton() const { return help; }
    // The page the help button opens.
    static QUrl HelpUrl();

private:
    bool finished = false;
    WLoad *spinner;
    QLabel *label;
    QPushButton *help;
};
