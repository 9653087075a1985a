#pragma once
// The side panel: stacks the screens (library, course, downloads, settings),
// shows one at a time and connects their head buttons. GUI thread only.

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
    // Builds the panel and the library screen.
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
    // screens' buttons; run once the main window is built. Ends on the library.
    void connectScreens();

    void showLibrary();
    void showCourse(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user);
    void showDownloads();
    void showSettings();

private:
    void addScreen(QWidget *screen);
    void hideScreens();
    void resetPlayer();
    void connectLibrary();
    void connectCourse();
    void connectSettings();
};
