#pragma once
// The settings screen: every user setting as a form in five sections (general,
// night download, network, video, audio) and the database reset. Each control
// writes its Config member and key the moment it changes. Built once by the
// side panel, after the downloads screen; lives for the whole run.
// GUI thread only.

#include "shell/Restart.h"
#include "shell/WPane.h"

#include <QStringList>
#include <QUrl>
#include <functional>

class BButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class WSlider;

class SSettings : public WPane
{
    Q_OBJECT
public:
    // Builds the form from Config and works out the stored download window
    // (announced by announceSchedule). restart: how the program starts again
    // (language change, database reset).
    explicit SSettings(QWidget *parent = nullptr, const Restart &restart = Restart());

    // Hands the current download window to scheduleChanged: the side panel
    // calls it once, right after connecting the download manager, which is
    // what starts scheduled downloading at start-up.
    void announceSchedule();

    // The help page of this screen.
    static QUrl HelpUrl();
    // Sample types and rates offered, in order (the first of each is "Auto").
    static const QStringList SAMPLE_TYPES;
    static const QStringList SAMPLE_RATES;

    BButton *help;
    QComboBox *language;
    QCheckBox *continuePlayback;
    QCheckBox *pauseOnFocus;
    QComboBox *from;
    QComboBox *till;
    QLabel *notice;
    QLabel *bufferLabel;
    WSlider *buffer;
    QCheckBox *lowComplexity;
    QCheckBox *gpu;
    QRadioButton *quality[3];   // High, Medium, Low: quality 1, 2, 3
    QComboBox *device;
    QComboBox *sampleType;
    QComboBox *sampleRate;
    QCheckBox *mono;
    QCheckBox *amplify;
    // Asked before a restart (language change, database reset): true when an
    // exam runs and the program must stay (the main window has said why).
    // Unset: nothing keeps the program.
    std::function<bool()> examGuard;
    // The sound server's output devices by name, asked each time the screen
    // shows (the main window asks the media engine). Unset: only the default entry.
    std::function<QStringList()> outputDevices;
    QPushButton *reset;

signals:
    // The download window changed: from -1 (off) or 0..23, till from + 1..24
    // (0 when off). The download manager's setSchedule takes it.
    void scheduleChanged(int from, int till);
    // GPU rendering or quality changed: a playing video takes the new renderer.
    void videoChanged();

protected:
    // Combo boxes take the wheel only once they have the focus.
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // form building, section by section
    void section(const QString &title, bool first = false);
    QComboBox *combo(const QStringList &items);
    QCheckBox *checkBox(const QString &text, bool checked, const char *key, bool *member);
    QCheckBox *checkBox(const QString &text, bool checked, const char *key, qint32 *member);
    void buildGeneral();
    void buildNight();
    void buildNetwork();
    void buildVideo();
    void buildAudio();
    void buildReset();
    void listDevices();

    // behaviour
    void languageChanged(const QString &text);
    void fromChanged(const QString &text);
    void tillChanged(const QString &text);
    void bufferMoved(int value);
    void qualityClicked(int number, bool checked);
    void askReset();
    void restartNow();
    bool examRunning() const;

    QFormLayout *form;
    Restart restart;
    int fromHour = -1;   // the window start; -1 while off
    int tillHour = 0;    // the window end; 0 while off
    bool built = false;  // changes are announced once the form is built
};
