#pragma once
// Error panel over the player area: icon, translated message, action buttons
// and a link into the web site's help pages. GUI thread only.

#include <QFrame>
#include <QPixmap>
#include <QUrl>

class QLabel;
class QPushButton;

class MError : public QFrame
{
    Q_OBJECT
public:
    // Button flags passed with each message.
    enum Flag {
        FOOTER = 1,
        RETRY = 4,
        REDOWNLOAD = 8,
        EXAM = 16,
    };

    explicit MError(QWidget *parent = nullptr);

    // Shows the message of an error code with its number and optional text;
    // code 0 hides the panel.
    void showCode(qint32 code, qint32 number, const QString &text);
    // The help page the help button opens for the last message with help.
    QUrl HelpUrl() const;

    QLabel *Message() const { return message; }
    QLabel *Icon() const { return icon; }
    QWidget *Footer() const { return footer; }
    QPushButton *RetryButton() const { return retry; }
    QPushButton *RedownloadButton() const { return redownload; }
    QPushButton *ExamButton() const { return exam; }
    QPushButton *HelpButton() const { return help; }
    bool Warning() const { return warning; }

signals:
    void Retry();
    void Redownload();
    void GoToExam();

private:
    QWidget *BuildFooter(QWidget *parent);
    void SetMessage(const QString &text, int flags);
    void SetMessageHelp(const QString &text, const QString &anchor, int flags, const QString &helpText);
    void ShowByCode(qint32 code, qint32 number, const QString &text);
    void ShowFile(const char *key, qint32 number, const char *anchor);

    QWidget *footer = nullptr;
    QLabel *message = nullptr;
    QLabel *icon = nullptr;
    QPushButton *retry = nullptr;
    QPushButton *redownload = nullptr;
    QPushButton *exam = nullptr;
    QPushButton *help = nullptr;
    QString anchor;
    QPixmap errorIcon;
    QPixmap warningIcon;
    bool warning = false;
};
