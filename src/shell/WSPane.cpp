/*
 * Adds a search field to the pane's head and a spinner that takes the list's place while a search
 * is pending. Each user edit restarts a single-shot timer, whose timeout calls the virtual
 * search() and brings the list back. Closing or resetting cancels the timer first, then restores
 * the title row.
 */
#include "shell/WSPane.h"

#include "shell/BButton.h"
#include "shell/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

WSPane::WSPane(QWidget *parent) : WPane(parent)
{
    loading = new WLoad(this, 50, 8, 22, QColor("#61D"));
    // WLoad fixes its own size; lifting the maximum lets the layout stretch it over the list's
    // area, where it paints itself centred.
    loading->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    paneLayout->addWidget(loading, 1);
    loading->hide();

    searchBox = new QWidget(titleRow->parentWidget());
    searchBox->setObjectName("search");
    searchBox->hide();
    auto *row = new QHBoxLayout(searchBox);
    row->setContentsMargins(0, 0, 0, 0);
    searchText = new QLineEdit(searchBox);
    // QLineEdit takes this key as the command to switch to right-to-left text.
    QKeyEvent rtl(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    QCoreApplication::sendEvent(searchText, &rtl);
    searchText->setPlaceholderText(tr("Search"));
    closeButton = new BButton("close", tr("Close Search"), 18, 30, 0, 0, searchBox);
    row->addWidget(searchText);
    row->addWidget(closeButton);
    headLayout->addWidget(searchBox);

    searchButton = new BButton("search", tr("Search"), 18, 30, 0, 0, titleRow);
    titleLayout->addWidget(searchButton);

    searchDelay.setSingleShot(true);
    connect(searchButton, &QPushButton::clicked, this, &WSPane::openSearch);
    connect(closeButton, &QPushButton::clicked, this, &WSPane::closeSearch);
    // textEdited reports only the user's edits, so clear() in the reset and close paths does not
    // start a new delay.
    connect(searchText, &QLineEdit::textEdited, this, &WSPane::textEdited);
    connect(&searchDelay, &QTimer::timeout, this, &WSPane::runSearch);
}

void WSPane::search(const QString &filter)
{
    Q_UNUSED(filter);
}

void WSPane::resetSearch()
{
    // Unlike closeSearch(), this does not call search(), so a filter already applied to the rows
    // is not undone here.
    stopPending();
    searchText->clear();
    titleRow->show();
    searchBox->hide();
}

void WSPane::openSearch()
{
    searchText->setFocus();
    searchBox->show();
    titleRow->hide();
}

void WSPane::textEdited()
{
    scroll->hide();
    loading->SetProgress(0);
    // Starting a running timer restarts it, so quick edits lead to one search.
    searchDelay.start(SEARCH_DELAY_MS);
}

void WSPane::runSearch()
{
    // The list is still hidden while rows are filtered and appears only with the result.
    search(searchText->text().toLower());
    loading->Stop();
    scroll->show();
}

void WSPane::closeSearch()
{
    stopPending();
    search(QString());
    searchText->clear();
    titleRow->show();
    searchBox->hide();
}

void WSPane::stopPending()
{
    // A search still waiting for its delay would run on the emptied text later.
    searchDelay.stop();
    loading->Stop();
    scroll->show();
}
