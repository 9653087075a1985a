#include "content/WSide.h"

#include "content/SCourse.h"
#include "downloads/SDownloads.h"
#include "library/SCourses.h"
#include "library/WWelcome.h"
#include "settings/SSettings.h"
#include "shell/BButton.h"
#include "shell/Config.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

WSide::WSide(QWidget *parent)
    : QFrame(parent), welcome(nullptr), course(nullptr), downloads(nullptr), settings(nullptr)
{
    setObjectName("side");
    setFixedWidth(WIDTH);
    setMinimumHeight(0);
    setLayoutDirection(CONFIG && CONFIG->ltr ? Qt::LeftToRight : Qt::RightToLeft);
    sideLayout = new QVBoxLayout(this);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);

    library = new SCourses(this);
    addScreen(library);
    welcome = new WWelcome(this);
    addScreen(welcome);
    // The library is what the window first shows.
    showLibrary();
}

void WSide::connectScreens()
{
    downloads = new SDownloads(this);
    addScreen(downloads);
    settings = new SSettings(this);
    addScreen(settings);
    course = new SCourse(this);
    addScreen(course);

    connect(downloads->back, &QPushButton::clicked, this, &WSide::showLibrary);
    connect(settings->back, &QPushButton::clicked, this, &WSide::showLibrary);
    connectLibrary();
    connectCourse();
    connectSettings();
}

void WSide::connectLibrary()
{
    connect(library->downloadsButton, &QPushButton::clicked, this, &WSide::showDownloads);
    connect(library->settingsButton, &QPushButton::clicked, this, &WSide::showSettings);
    connect(library, &SCourses::OpenCourse, this, &WSide::OpenCourse);
    connect(library, &SCourses::Changed, this, &WSide::showLibrary);
    connect(welcome, &WWelcome::Added, this, &WSide::showLibrary);
}

void WSide::connectCourse()
{
    connect(course->back, &QPushButton::clicked, this, &WSide::CloseCourse);
    connect(course, &SCourse::Open, this, &WSide::OpenItem);
    connect(course, &SCourse::Download, this, &WSide::Download);
    connect(course, &SCourse::Delete, this, &WSide::Delete);
    connect(course, &SCourse::Cleared, this, &WSide::Cleared);
}

void WSide::connectSettings()
{
    // The download window goes to the download manager (the downloads screen
    // holds it): settings' scheduleChanged connects to its setSchedule here,
    // before the announcement. The manager is inert until it hears the stored
    // window once, which starts scheduled downloading at start-up.
    connect(settings, &SSettings::scheduleChanged, downloads, &SDownloads::setSchedule);
    settings->announceSchedule();

    // A new renderer choice or quality reaches a playing video at once; audio
    // choices, the buffer and the file variant are read when the next item opens.
    connect(settings, &SSettings::videoChanged, this, &WSide::VideoChanged);
}

void WSide::addScreen(QWidget *screen)
{
    screen->hide();
    sideLayout->addWidget(screen);
}

void WSide::hideScreens()
{
    for (QWidget *screen : {static_cast<QWidget *>(library), static_cast<QWidget *>(welcome),
                            static_cast<QWidget *>(course),
                            static_cast<QWidget *>(downloads), static_cast<QWidget *>(settings)}) {
        if (screen)
            screen->hide();
    }
}

void WSide::showLibrary()
{
    hideScreens();
    if (!library->refresh())
        welcome->show();
}

void WSide::showCourse(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user)
{
    library->setEnabled(false);
    QCoreApplication::processEvents();
    library->hide();
    welcome->hide();
    if (settings)
        settings->hide();
    if (course)
        course->build(folder, info, data, user);
}

void WSide::showDownloads()
{
    emit ResetPlayer();
    library->hide();
    welcome->hide();
    if (downloads)
        downloads->show();
}

void WSide::showSettings()
{
    emit ResetPlayer();
    library->hide();
    welcome->hide();
    if (downloads)
        downloads->hide();
    if (settings)
        settings->show();
}
