#include "content/WSide.h"

#include "content/BButton.h"
#include "content/SCourse.h"
#include "content/WMedia.h"
#include "controller/Win.h"
#include "downloads/SDownloads.h"
#include "library/SCourses.h"
#include "library/WWelcome.h"
#include "media/Decoder.h"
#include "player/WMain.h"
#include "settings/SSettings.h"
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
    hideScreens();
    showLibrary();
}

void WSide::connectLibrary()
{
    connect(library->downloadsButton, &QPushButton::clicked, this, &WSide::showDownloads);
    connect(library->settingsButton, &QPushButton::clicked, this, &WSide::showSettings);
    connect(library, &SCourses::OpenCourse, this, [](const QByteArray &lid, const QByteArray &cid) {
        if (WIN)
            WIN->openCourse(lid, cid);
    });
    connect(library, &SCourses::Changed, this, &WSide::showLibrary);
    connect(welcome, &WWelcome::Added, this, &WSide::showLibrary);
}

void WSide::connectCourse()
{
    connect(course->back, &QPushButton::clicked, this, [] {
        if (WIN)
            WIN->closeCourse(0, 0, QString());
    });
    connect(course, &SCourse::Open, this, [](WContent *row) {
        if (WIN)
            WIN->openItem(row);
    });
    connect(course, &SCourse::Download, this, [](WMedia *row) {
        if (WIN)
            WIN->addToDownloadList(row);
    });
    connect(course, &SCourse::Delete, this, [](WMedia *row) {
        if (WIN)
            WIN->deleteMediaFiles(row);
    });
    // SCourse::Download ("Add to Download List") is left for the main window to
    // hand to the download manager; the window does not forward it yet.
    connect(course, &SCourse::Cleared, this, [] {
        // The rows go away with the old content: the session forgets them.
        if (WIN) {
            WIN->currentItem = nullptr;
            WIN->currentMedia = nullptr;
            WIN->currentExam = nullptr;
        }
    });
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
    connect(settings, &SSettings::videoChanged, this, [] {
        if (!WIN)
            return;
        if (WIN->playerArea())
            WIN->playerArea()->ApplyVideoSettings();
        if (WIN->decoder())
            WIN->decoder()->ApplyVideoSettings();
    });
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

void WSide::resetPlayer()
{
    if (WIN && WIN->playerArea())
        WIN->playerArea()->ShowLogo();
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
    resetPlayer();
    library->hide();
    welcome->hide();
    if (downloads)
        downloads->show();
}

void WSide::showSettings()
{
    resetPlayer();
    library->hide();
    welcome->hide();
    if (downloads)
        downloads->hide();
    if (settings)
        settings->show();
}
