#pragma once
// The side panel: stacks the screens (library, course, downloads, settings),
// shows one at a time and connects their head buttons. What the screens ask
// of the main window leaves as the panel's signals, which the window connects.
// GUI thread only.

#include "content/WContent.h"
#include "content/WMedia.h"
#include "downloads/SDownloads.h"

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>

class QVBoxLayout;
class SCourse;
class SCourses;
class SSettings;
class WPane;
class WWelcome;

class WSide : public QFrame
{
    Q_OBJECT
public:
    // Builds the panel and the library screen, and shows the library (or the
    // welcome view when it lists no course).
    explicit WSide(QWidget *parent = nullptr);

    // Fixed width of the panel beside the player area.
    static constexpr int WIDTH = 350;

    QVBoxLayout *sideLayout;
    SCourses *library;
    WWelcome *welcome;  // shown instead of the library while it lists no course
    SCourse *course;
    SDownloads *downloads;   // the downloads screen and the download queue
    SSettings *settings;

    // Builds the downloads, settings and course screens and connects the
    // screens' buttons; run once the main window shows. The new screens start
    // hidden: the library stays on show.
    void connectScreens();

    void showLibrary();
    void showCourse(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user);
    void showDownloads();
    void showSettings();

signals:
    // the library's course was chosen
    void OpenCourse(const QByteArray &lid, const QByteArray &cid);
    // the course screen's back button
    void CloseCourse();
    // the content view's requests on its rows
    void OpenItem(WContent *row);
    void Download(WMedia *row);
    void Delete(WMedia *row);
    // the course screen's rows went away: nothing may point at them any more
    void Cleared();
    // a new renderer choice or quality, for a playing video at once
    void VideoChanged();
    // a screen other than the course took the panel: the player area shows its idle view
    void ResetPlayer();

private:
    void addScreen(QWidget *screen);
    void hideScreens();
    void connectLibrary();
    void connectCourse();
    void connectSettings();
};
