#pragma once
// Idle view of the player area: logo, application name and version.
// GUI thread only.

#include <QWidget>

class WLogo : public QWidget
{
    Q_OBJECT
public:
    explicit WLogo(QWidget *parent = nullptr);
};
