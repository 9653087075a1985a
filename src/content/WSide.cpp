#include "content/WSide.h"

#include "content/BButton.h"
#include "content/SCourse.h"
#include "content/WMedia.h"
#include "controller/Win.h"
#include "shell/Config.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

WSide::WSide(QWidget *parent) : QFrame(parent), course(nullptr), downloads(nullptr), settings(nullptr)
{
    setObjectName("side");
    setFixedWidth(WIDTH);
    setMinimumHeight(0);
    setLayoutDirection(CONFIG && CONFIG->ltr ? Qt::LeftToRight : Qt::RightToLeft);
    sideLayout = new QVBoxLayout(this);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);

    library = new WPane(this);
    library->back->hide();
    library->title->setText(QCoreApplication::translate("SCourses", "Courses List"));
    addScreen(library);
}

void WSide::connectScreens()
{
    downloads = new WPane(this);
    downloads->title->setText(QCoreApplication::translate("SCourses", "Scheduled Downloads"));
    addScreen(downloads);
    settings = new WPane(this);
    settings->title->setText(QCoreApplication::translate("SCourses", "Settings"));
    addScreen(settings);
    course = new SCourse(this);
    addScreen(course);

    connect(downloads->back, &QPushButton::clicked, this, &WSide::showLibrary);
    connect(settings->back, &QPushButton::clicked, this, &WSide::showLibrary);
    connectCourse();
    hideScreens();
    showLibrary();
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
    connect(course, &SCourse::Delete, this, [](WMedia *row) {
        if (WIN)
            WIN->deleteMediaFiles(row);
    });
    connect(course, &SCourse::Cleared, this, [] {
        // The rows go away with the old content: the session forgets them.
        if (WIN) {
            WIN->currentItem = nullptr;
            WIN->currentMedia = nullptr;
            WIN->currentExam = nullptr;
        }
    });
}

void WSide::addScreen(QWidget *screen)
{
    screen->hide();
    sideLayout->addWidget(screen);
}

void WSide::hideScreens()
{
    for (QWidget *screen : {static_cast<QWidget *>(library), static_cast<QWidget *>(course),
                            static_cast<QWidget *>(downloads), static_cast<QWidget *>(settings)}) {
        if (screen)
            screen->hide();
    }
}

void WSide::resetPlayer()
{
    // The player area's idle view is wired once the player area exists.
}

void WSide::showLibrary()
{
    hideScreens();
    library->show();
}

void WSide::showCourse(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user)
{
    library->setEnabled(false);
    QCoreApplication::processEvents();
    library->hide();
    if (settings)
        settings->hide();
    if (course)
        course->build(folder, info, data, user);
}

void WSide::showDownloads()
{
    resetPlayer();
    library->hide();
    if (downloads)
        downloads->show();
}

void WSide::showSettings()
{
    resetPlayer();
    library->hide();
    if (downloads)
        downloads->hide();
    if (settings)
        settings->show();
}
