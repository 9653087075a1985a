#pragma once
// The opened course's state, kept as the main window keeps it, for a Service
// made outside the window (Service reads and writes it by reference).

#include "controller/Service.h"

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QString>

struct OpenedCourse
{
    bool open = false;
    QByteArray lid, cid;
    QDir folder;
    QString name;
    QJsonObject user;

    Service::Course refs() { return {open, lid, cid, folder, name, user}; }
};
