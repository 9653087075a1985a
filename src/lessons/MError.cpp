/*
 * Turns an error code into a translated message with an icon and a fitting set of buttons.
 * showCode picks the icon, then ShowByCode chooses text and flags, and SetMessage or
 * SetMessageHelp applies them and shows the panel. Retry, redownload and exam clicks leave as
 * signals for the owner to act on, while the help button opens a web page built from the last
 * anchor.
 */
#include "lessons/MError.h"

#include "shell/Hosts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int ICON_SIDE = 80;          // icons are pre-rendered at this size
constexpr qint32 PLAY_ERRORS = 600;    // the decoding pipeline's step codes start here
// HelpUrl appends this to its help folder, so "../" steps up one level. With argument 1 it becomes
// "../#p1".
const char *const APP_DOWNLOAD = "../#p%1";
}

MError::MError(QWidget *parent) : QFrame(parent)
{
    errorIcon = QIcon(":/img/error.svg").pixmap(ICON_SIDE, ICON_SIDE);
    warningIcon = QIcon(":/img/errory.svg").pixmap(ICON_SIDE, ICON_SIDE);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(this);
    // Ignoring the size hints lets the content shrink with a small player area, while the maximum
    // keeps it compact in a large one.
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    inner->setMaximumSize(350, 210);
    outer->addWidget(inner);

    auto *column = new QVBoxLayout(inner);
    column->setSpacing(15);
    column->setContentsMargins(8, 8, 8, 8);
    column->addStretch();
    icon = new QLabel(inner);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    message = new QLabel(inner);
    message->setWordWrap(true);
    message->setStyleSheet("font-size: 14px");
    message->setAlignment(Qt::AlignCenter);
    message->setTextFormat(Qt::PlainText);
    column->addWidget(message);
    column->addWidget(BuildFooter(inner));
    column->addStretch();
    hide();
}

QWidget *MError::BuildFooter(QWidget *parent)
{
    footer = new QWidget(parent);
    footer->setObjectName("Foot");
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(5, 0, 5, 0);
    auto *buttons = new QWidget(footer);
    buttons->setObjectName("Btns");
    buttons->setCursor(Qt::PointingHandCursor);
    row->addWidget(buttons);
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(1);
    redownload = new QPushButton(tr("Redownload"), buttons);
    retry = new QPushButton(tr("Retry"), buttons);
    exam = new QPushButton(tr("Go to Exam"), buttons);
    help = new QPushButton(buttons);
    for (QPushButton *button : {redownload, retry, exam, help})
        line->addWidget(button);
    connect(redownload, &QPushButton::clicked, this, &MError::Redownload);
    connect(retry, &QPushButton::clicked, this, &MError::Retry);
    connect(exam, &QPushButton::clicked, this, &MError::GoToExam);
    // The address is built at click time, so it uses the anchor of the message then on display.
    connect(help, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(HelpUrl()); });
    return footer;
}

QUrl MError::HelpUrl() const
{
    return QUrl("https://" + Hosts::site() + "/player/help/" + anchor);
}

// Flags of 0 hide the whole footer. RETRY | REDOWNLOAD, which is 12, shows those two buttons and
// hides the exam button.
void MError::SetMessage(const QString &text, int flags)
{
    footer->setVisible(flags != 0);
    message->setText(text);
    help->hide();
    retry->setVisible(flags & RETRY);
    redownload->setVisible(flags & REDOWNLOAD);
    exam->setVisible(flags & EXAM);
    show();
}

void MError::SetMessageHelp(const QString &text, const QString &helpAnchor, int flags,
                            const QString &helpText)
{
    // SetMessage hides the help button, so it has to run before the button is shown again. FOOTER
    // matches no button; it only keeps the flags non-zero, so that the footer is visible even when
    // help is the sole button.
    SetMessage(text, flags | FOOTER);
    help->setText(helpText);
    help->show();
    anchor = helpAnchor;
}

// The key is marked with QT_TR_NOOP at the call, where the translation tools find it, and is
// translated here at run time.
void MError::ShowFile(const char *key, qint32 number, const char *fileAnchor)
{
    SetMessageHelp(tr(key).arg(number), fileAnchor, FOOTER | RETRY, tr("Err Help"));
}

void MError::showCode(qint32 code, qint32 number, const QString &text)
{
    if (code == 0) {
        hide();
        return;
    }
    // Only code 1 counts as a warning. Code 0 has returned above, leaving the previous icon and
    // warning state behind the hidden panel.
    warning = code == 1;
    icon->setPixmap(warning ? warningIcon : errorIcon);
    ShowByCode(code, number, text);
}

// Listed codes come first, then the playback range from 600 up, then any text supplied by the
// caller. Code 77 with number 3 and no text ends as "Unknown Error 77-3." before translation.
void MError::ShowByCode(qint32 code, qint32 number, const QString &text)
{
    switch (code) {
    case 1:
        return SetMessageHelp(tr("App UpNew."), QString(APP_DOWNLOAD).arg(1), FOOTER, tr("App DL"));
    case 3:
        return SetMessageHelp(tr("App Net %1.").arg(number), QString("errors#net%1").arg(number), FOOTER,
                              tr("Net Help"));
    case 4:
        return SetMessageHelp(tr("App Aduio %1.").arg(number), "settings#aud-err", FOOTER, tr("Err Help"));
    case 5:
        return SetMessage(tr("App Exam."), EXAM);
    case 11:
        return ShowFile(QT_TR_NOOP("File Open %1."), number, "errors#fopen");
    case 12:
        return ShowFile(QT_TR_NOOP("File Read %1."), number, "errors#fread");
    case 13:
        return ShowFile(QT_TR_NOOP("File Write %1."), number, "errors#fwrite");
    case 14:
        // Both values go into one arg() call, so a "%2" inside text would not be taken for a
        // placeholder.
        return SetMessageHelp(tr("File Space %1 < %2.").arg(text, QString::number(number)), "errors#fspace",
                              FOOTER | RETRY, tr("Err Help"));
    case 550:
        return SetMessageHelp(tr("App UpReq."), QString(APP_DOWNLOAD).arg(1), FOOTER, tr("App DL"));
    case 580:
        return SetMessage(tr("DL Unknown."), 0);
    case 581:
        return SetMessageHelp(tr("DL UpReq."), QString(APP_DOWNLOAD).arg(1), FOOTER, tr("App DL"));
    case 582:
        return SetMessage(tr("DL Incomplete."), 0);
    default:
        break;
    }
    if (code >= PLAY_ERRORS) {
        // Code 602 with number -22 reads "602-22". Widening before the negation keeps the lowest
        // 32-bit value from overflowing.
        const QString step = QString("%1-%2").arg(code).arg(-qint64(number));
        return SetMessage(tr("App Play %1.").arg(step), RETRY | REDOWNLOAD);
    }
    if (!text.isEmpty())
        return SetMessage(text, 0);
    SetMessage(tr("Unknown Error %1-%2.").arg(code).arg(number), 0);
}
