/*
 * Lays out a 70-pixel bar whose background fades from dark to clear, with the title at the left
 * and six buttons pushed to the right by a stretch. A click on the title opens the home page
 * through the desktop's URL handler. The buttons get no action here: SetPinned and SetWindowState
 * merely make them mirror a state that the caller has already settled.
 */
#include "player/WHead.h"

#include "player/SVGIconEngine.h"
#include "shell/BButton.h"
#include "shell/Hosts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
QIcon svgIcon(const QString &path)
{
    QFile file(path);
    // A resource that cannot be opened gives a null icon, so the title then shows text alone.
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    return QIcon(new SVGIconEngine(file.readAll()));
}
} // namespace

WHead::WHead(QWidget *parent) : QFrame(parent)
{
    setObjectName("HEAD");
    setFixedHeight(70);
    setStyleSheet("#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                  "stop: 0 rgba(0, 0, 0, 0.8), stop: 1 rgba(0, 0, 0, 0));}");
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(18, 15, 15, 23);

    title = new QPushButton(QApplication::applicationName(), this);
    title->setFlat(true);
    title->setIcon(svgIcon(":/skin/icon"));
    title->setIconSize(QSize(32, 32));
    title->setStyleSheet("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;");
    title->setCursor(Qt::PointingHandCursor);
    title->setFocusPolicy(Qt::NoFocus);
    connect(title, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(HomeUrl()); });
    row->addWidget(title);
    row->addStretch();

    pin = new BButton("pin", tr("Always on Top"), 16, 26, 0, 0, this);
    min = new BButton("min", tr("Minimize"), 16, 26, 0, 0, this);
    max = new BButton("max", tr("Maximize"), 16, 26, 0, 0, this);
    norm = new BButton("norm", tr("Normalize"), 16, 26, 0, 0, this);
    full = new BButton("full", tr("Full Screen"), 16, 26, 0, 0, this);
    close = new BButton("close", tr("Exit"), 16, 26, 0, 0, this);
    // Matches a window that is neither maximized nor full screen, until SetWindowState is called.
    norm->hide();
    for (BButton *button : {pin, min, max, norm, full, close})
        row->addWidget(button);
}

QUrl WHead::HomeUrl()
{
    // The site host is "app." followed by the site's domain; the home page drops it.
    return QUrl("https://" + Hosts::site().mid(4) + "/");
}

void WHead::SetPinned(bool pinned)
{
    pin->SetIcon(pinned ? "pin_on" : "pin");
}

void WHead::SetWindowState(bool maximized, bool fullScreen)
{
    // Maximized and full screen together leave norm alone of the three; full screen alone shows
    // norm and max.
    norm->setVisible(maximized || fullScreen);
    max->setVisible(!maximized);
    full->setVisible(!fullScreen);
}
