/*
 * Builds a column of spinner, message and help button, and shows or hides the pane as loading
 * advances. Progress below 1 shows the pane again even after it has finished. At 1 or above
 * SetProgress hands over to Finish, which stops the spinner and hides the pane, then ignores
 * further calls until new progress arrives.
 */
#include "player/MLoad.h"

#include "shell/Hosts.h"
#include "shell/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MLoad::MLoad(QWidget *parent) : QFrame(parent)
{
    hide();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QWidget(this);
    box->setMaximumSize(350, 210);
    // The content's size hint is ignored, so the box takes what room the pane has, up to the
    // maximum set above.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    outer->addWidget(box);

    auto *column = new QVBoxLayout(box);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    spinner = new WLoad(box, 80, 9, 14, QColor("#966834"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    label = new QLabel(box);
    label->setStyleSheet("font-size: 14px");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Markup in a message is shown literally instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->hide();
    column->addWidget(label);
    help = new QPushButton(tr("Network Help"), box);
    help->setCursor(Qt::PointingHandCursor);
    help->hide();
    column->addWidget(help);
    column->addStretch();
    connect(help, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(HelpUrl()); });
}

QUrl MLoad::HelpUrl()
{
    return QUrl("https://" + Hosts::site() + "/player/");
}

void MLoad::SetProgress(double p, const QString &message)
{
    if (p >= 1) {
        Finish();
        return;
    }
    finished = false;
    spinner->SetProgress(p);
    label->setText(message);
    label->setVisible(!message.isEmpty());
    help->setVisible(!message.isEmpty());
    show();
}

void MLoad::Finish()
{
    if (finished)
        return;
    finished = true;
    spinner->Stop();
    hide();
}
