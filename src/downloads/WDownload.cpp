/*
 * Shows one download entry and remembers its error state, which the queue reads to decide whether
 * to try the entry again. The spinner is created on first use and the error icon on the first
 * positive code; both share the last column of the row. A row goes from busy to stopped or failed,
 * and clearError makes it eligible again.
 */
#include "downloads/WDownload.h"

#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "shell/BButton.h"
#include "shell/WLoad.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTextDocument>

namespace {
constexpr int DELETE_ICON = 10;    // delete button: icon size
constexpr int DELETE_BUTTON = 14;  // delete button: width and height
constexpr int SPINNER_SIZE = 14;   // spinner diameter
constexpr int SPINNER_PEN = 3;     // spinner arc width
constexpr int ERROR_ICON = 16;     // error icon edge in pixels
} // namespace

// The screen pointer is stored because adding the row to the list layout gives it another parent
// widget.
WDownload::WDownload(SDownloads *screen, int id, const QByteArray &lid, const QByteArray &cid,
                     const QByteArray &mid, int low, qint64 size, const QString &name)
    : QWidget(screen), id(id), size(size), low(low), lid(lid), cid(cid), mid(mid), name(name), screen(screen)
{
    rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    deleteButton = new BButton("close", tr("Delete"), DELETE_ICON, DELETE_BUTTON, DELETE_BUTTON, 0, this);
    connect(deleteButton, &QPushButton::clicked, this, [this] { this->screen->removeEntry(this); });
    // The name comes from the course document: shown as plain text, never as markup.
    nameLabel = new QLabel(this);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, NAME_WIDTH));
    // Tooltips detect markup by themselves. A name such as "<b>x</b>" is therefore escaped and
    // wrapped in a paragraph, so that its characters appear literally.
    nameLabel->setToolTip(Qt::mightBeRichText(name) ? "<p>" + name.toHtmlEscaped() + "</p>" : name);
    percentage = new QLabel(this);
    rowLayout->addWidget(deleteButton);
    rowLayout->addWidget(nameLabel);
    rowLayout->addStretch(1);
    rowLayout->addWidget(percentage);
}

void WDownload::showProgress(const QString &text)
{
    percentage->setText(text);
}

void WDownload::makeSpinner()
{
    if (spinner)
        return;
    spinner = new WLoad(this, SPINNER_SIZE, SPINNER_PEN, 0, QColor("#FFF"));
    rowLayout->addWidget(spinner);
    keepSpinnerPlace(true);
}

void WDownload::keepSpinnerPlace(bool keep)
{
    QSizePolicy policy = spinner->sizePolicy();
    policy.setRetainSizeWhenHidden(keep);
    spinner->setSizePolicy(policy);
}

void WDownload::showBusy()
{
    if (errorIcon)
        errorIcon->hide();
    makeSpinner();
    keepSpinnerPlace(true);
    spinner->SetProgress(0);
}

// The spinner must exist first, since the icon copies its width. The code is stored before the
// early return, so an interruption (-1) is recorded too, but it shows no icon.
void WDownload::showError(int code, int argument)
{
    makeSpinner();
    spinner->SetProgress(1);
    error = code;
    if (code <= 0)
        return;
    if (!errorIcon) {
        errorIcon = new QLabel(this);
        errorIcon->setPixmap(QIcon(":/img/error.svg").pixmap(ERROR_ICON, ERROR_ICON));
        errorIcon->setContentsMargins(0, 0, 0, 2);
        errorIcon->setFixedWidth(spinner->width());   // the spinner's column
        errorIcon->setAlignment(Qt::AlignCenter);
        rowLayout->addWidget(errorIcon);
    }
    // The error icon takes the stopped spinner's place.
    keepSpinnerPlace(false);
    errorIcon->show();
    if (code == SDownloader::NoSpace)
        errorIcon->setToolTip(tr("File Space."));
    else if (code == SDownloader::OpenFailed)
        errorIcon->setToolTip(tr("File Open %1.").arg(argument));
    else if (code == SDownloader::WriteFailed)
        errorIcon->setToolTip(tr("File Write %1.").arg(argument));
}

// The icon gave up the spinner's reserved place when it appeared; hiding it has to reserve that
// place again, or the percentage would shift.
void WDownload::clearError()
{
    error = 0;
    if (errorIcon)
        errorIcon->hide();
    if (spinner)
        keepSpinnerPlace(true);
}
