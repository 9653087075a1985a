/*
 * Shows one exam at a time in a scroll area and takes it from the start button to the graded
 * result. The start button either starts the exam directly or first asks through the requester,
 * whose answer leads to a start, a wait or a connection message. The end button or the run-out
 * countdown leads to Grade, which shows the result and may begin a retake wait and emit the
 * report. The exam's running flag gates starting, ticking and grading. Build replaces the content
 * widgets and both timers together, so pointers to them hold only until the next build.
 */
#include "lessons/MExam.h"

#include "content/WExam.h"
#include "lessons/BLoad.h"
#include "lessons/WQuestion.h"
#include "shell/CourseDoc.h"
#include "shell/MetaRows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QScroller>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Both countdowns tick once a second.
constexpr int TICK_MS = 1000;
// The floating countdown's place: from the left, from the bottom, its height.
constexpr int TIMER_LEFT = 18;
// Measured from the panel's bottom edge up to the label's top edge: with a height of 34, 48 - 34 =
// 14 pixels stay free below it.
constexpr int TIMER_BOTTOM = 48;
constexpr int TIMER_HEIGHT = 34;
// Wait texts: minutes up to an hour, hours up to a day, days beyond.
constexpr int HOUR_MINUTES = 60;
constexpr int DAY_MINUTES = 1440;
// Identifiers in the report are exactly this long.
constexpr int ID_BYTES = 12;

const QChar RLM(0x200F);
// Icon-font glyphs of the features.
const QChar GLYPH_DURATION(0xE000);
const QChar GLYPH_PREREQUISITE(0xE001);
const QChar GLYPH_MARK(0xE002);
const QChar GLYPH_WAIT(0xE003);
const QChar GLYPH_PASSED(0xE004);

const char *PANEL_STYLE = "QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}";
// The # selectors match object names set in the Build methods and in WQuestion, so a renamed
// object silently loses its style.
const char *CONTENT_STYLE =
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: 13px;}"
    "QRadioButton::indicator::unchecked {border: 2px solid #AAA}"
    "QRadioButton::indicator::checked {border: 2px solid #AAA}QGroupBox {border: 0}"
    "BLoad {background: #409; border-radius: 5px}BLoad QLabel {color: #FFF; font-weight: bold}"
    "#question {border-top: 1px dotted #666}#image {border: 1px solid #999}"
    "#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}"
    "#result {font-size: 14px; font-weight: bold}#error {color: #B05; font-size: 14px; font-weight: bold}"
    "#head {background: #EEE; border-radius: 3px}";
const char *TIMER_STYLE = "background: rgba(0,0,0,0.4); color: #FFF; font-size: 15px; font-weight: bold; "
                          "border-radius: 3px";

// Persian texts of the panel.
const char *TEXT_CONNECTION = "› ارتباط با سرور برقرار نشد.";
const char *TEXT_TIME_OVER = "› زمان آزمون پایان یافت.";
const char *TEXT_FAILED = "<div style='color:#B05'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</div>";
const char *TEXT_PASSED = "<div style='color:#098'>› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</div>";
const char *TEXT_RETAKE = "› شرکت مجدد در آزمون پس از: %1";

// style is appended straight after nowrap, so it must be empty or begin with a semicolon. nowrap
// keeps a glyph on the same line as its text.
QString feature(QChar glyph, const QString &style, const QString &text)
{
    return "<span style='white-space: nowrap" + style + "'>" + glyph + text + "</span>";
}

// n ÷ d rounded to the nearest integer, halves away from zero (n, d > 0).
qint64 roundedDivision(qint64 n, qint64 d)
{
    // Adds half the divisor before dividing, with both sides doubled to stay in integers: 90 ÷ 60
    // gives (180 + 60) / 120 = 2, and 80 ÷ 60 gives 220 / 120 = 1.
    return (2 * n + d) / (2 * d);
}

// Shorter ids are padded with zero bytes and longer ones cut, so the fields after an id keep their
// fixed offsets.
QByteArray fixedId(const QByteArray &id)
{
    return id.leftJustified(ID_BYTES, '\0', true);
}
}

MExam::MExam(QWidget *parent) : QScrollArea(parent), now([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(PANEL_STYLE);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setLayoutDirection(Qt::RightToLeft);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

    // A child of the panel and not of the content, so it neither scrolls with the questions nor
    // goes away on a rebuild.
    timer = new QLabel("00:00:00", this);
    timer->setObjectName("timer");
    timer->setFixedHeight(TIMER_HEIGHT);
    timer->setContentsMargins(15, 0, 15, 0);
    timer->setStyleSheet(TIMER_STYLE);
    timer->hide();
    hide();
}

// ---------------------------------------------------------------- texts

QString MExam::WaitText(int minutes)
{
    // Both limits belong to the smaller unit: 60 stays 60 minutes and 1440 becomes 24 hours, while
    // 1441 is the first value shown in days, as 1.
    if (minutes <= HOUR_MINUTES)
        return QString("%1 دقیقه").arg(minutes);
    if (minutes <= DAY_MINUTES)
        return QString("%1 ساعت").arg(roundedDivision(minutes, HOUR_MINUTES));
    return QString("%1 روز").arg(roundedDivision(minutes, DAY_MINUTES));
}

QString MExam::RetakeText(qint64 s)
{
    // A whole day, hour or minute left shows as one, not as nothing.
    QString text;
    // Each unit is taken from what the larger ones leave, without zero padding: 90061 gives
    // 1d/1:1:1 and 3605 gives 1:0:5.
    if (s >= 86400)
        text += QString("%1d/").arg(s / 86400);
    if (s >= 3600)
        text += QString("%1:").arg(s % 86400 / 3600);
    if (s >= 60)
        text += QString("%1:").arg(s % 3600 / 60);
    text += QString::number(s % 60);
    return QString(TEXT_RETAKE).arg(text);
}

int MExam::Percent(int correct, int count)
{
    return count > 0 ? int(roundedDivision(qint64(correct) * 100, count)) : 0;
}

// Option 0 counts as correct, since WQuestion numbers options by their place in the course data,
// not on screen. Each answered question adds 13 bytes: its id and the chosen option.
QByteArray MExam::Report(const QByteArray &examId, const Answers &answers)
{
    int correct = 0;
    QByteArray chosen;
    for (const auto &answer : answers) {
        if (answer.second < 0)
            continue;   // unanswered: wrong, and not reported
        if (answer.second == 0)
            ++correct;
        chosen += fixedId(answer.first);
        chosen += char(quint8(answer.second));
    }
    return fixedId(examId) + char(quint8(correct & 0xFF)) + chosen;
}

// ---------------------------------------------------------------- building

void MExam::Show(WExam *row)
{
    if (row && row == exam && content) {
        ClearChoices();
    } else if (row) {
        Build(row);
    }
    show();
}

void MExam::Build(WExam *row)
{
    timer->hide();
    // The old timers live until the deferred deletion of their parent, and a tick in between would
    // act on the new exam.
    if (countdown)
        countdown->stop();
    if (retake)
        retake->stop();
    if (QWidget *old = takeWidget())
        old->deleteLater();   // its timers and labels go with it
    exam = row;
    questions.clear();

    content = new QWidget;
    content->setStyleSheet(CONTENT_STYLE);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);
    BuildHead(layout);
    BuildQuestions(layout);
    BuildFoot(layout);
    setWidget(content);

    countdown = new QTimer(content);
    countdown->setTimerType(Qt::VeryCoarseTimer);
    countdown->setInterval(TICK_MS);
    connect(countdown, &QTimer::timeout, this, &MExam::CountdownTick);
    retake = new QTimer(content);
    retake->setTimerType(Qt::VeryCoarseTimer);

    // Seconds left of the wait since the stored moment: with a 10 minute wait stored 400 seconds
    // ago, 600 - 400 = 200 remain. This stays last, because StartRetake uses the labels and the
    // timer made above.
    const qint64 left = qint64(exam->wait) * 60 + StoredTime() - now();
    if (left < 1)
        startButton->show();
    else
        StartRetake(left);
}

void MExam::BuildHead(QVBoxLayout *layout)
{
    auto *head = new QWidget(content);
    head->setObjectName("head");
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // The name is plain text of the course document.
    title = new QLabel("<div style='font-size: 18px; font-weight: bold; text-align: center'>"
                           + exam->name().toHtmlEscaped() + "</div>",
                       head);
    title->setTextFormat(Qt::RichText);
    title->setWordWrap(true);
    column->addWidget(title);
    // Cleared first, since an exam without features makes no label and the old pointer would refer
    // to one from the previous view.
    features = nullptr;
    const QString text = FeatureText();
    if (!text.isEmpty()) {
        features = new QLabel("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>"
                                  + QString(RLM) + text + "</div>",
                              head);
        features->setObjectName("feature");
        features->setTextFormat(Qt::RichText);
        features->setWordWrap(true);
        column->addWidget(features);
    }
    layout->addWidget(head);
}

QString MExam::FeatureText() const
{
    QStringList parts;
    if (exam->passed)
        parts << feature(GLYPH_PASSED, "; color: #098;", " گذرانده شده");
    if (exam->prerequisite)
        parts << feature(GLYPH_PREREQUISITE, "; color: #B05;", " پیش نیاز مطالب بعدی");
    if (exam->mark)
        parts << feature(GLYPH_MARK, "", QString(" حداقل درصد صحیح: %1").arg(exam->mark));
    if (exam->duration)
        parts << feature(GLYPH_DURATION, "", QString(" مدت آزمون: %1 دقیقه").arg(exam->duration));
    if (exam->wait)
        parts << feature(GLYPH_WAIT, "", QString(" شرکت مجدد: %1").arg(WaitText(exam->wait)));
    // The label's pre-wrap style keeps these spaces, and with each feature set to nowrap, lines
    // break between features.
    return parts.join("     ");
}

void MExam::BuildQuestions(QVBoxLayout *layout)
{
    questionBox = new QWidget(content);
    auto *column = new QVBoxLayout(questionBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int number = 0;
    for (const QJsonValue &q : exam->questions) {
        auto *question = new WQuestion(++number, q.toObject(), folder_, questionBox);
        questions.append(question);
        column->addWidget(question);
    }
    if (!questions.isEmpty())
        questions.first()->setObjectName(QString());   // only later questions get the top border
    questionBox->hide();
    layout->addWidget(questionBox);
}

void MExam::BuildFoot(QVBoxLayout *layout)
{
    endButton = new BLoad(tr("End Exam"), content);
    endButton->hide();
    connect(endButton, &BLoad::Clicked, this, &MExam::Grade);
    layout->addWidget(endButton);
    startButton = new BLoad(tr("Start Exam"), content);
    startButton->hide();
    connect(startButton, &BLoad::Clicked, this, &MExam::Start);
    layout->addWidget(startButton);
    layout->addSpacing(5);
    connectionLabel = AddLabel(layout, "error", TEXT_CONNECTION);
    timeOverLabel = AddLabel(layout, "error", TEXT_TIME_OVER);
    resultLabel = AddLabel(layout, "result", QString());
    retakeLabel = AddLabel(layout, "error", QString());
    layout->addStretch();
}

QLabel *MExam::AddLabel(QVBoxLayout *layout, const char *name, const QString &text)
{
    auto *label = new QLabel(text, content);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    layout->addWidget(label);
    return label;
}

void MExam::ClearChoices()
{
    for (WQuestion *q : qAsConst(questions))
        q->ClearChoice();
}

// ---------------------------------------------------------------- taking

void MExam::Start()
{
    if (!exam || exam->running)
        return;
    // An exam that is already passed or not online starts without a status request.
    if (exam->passed || !exam->online) {
        StartLocally();
        return;
    }
    startButton->SetBusy(true);
    connectionLabel->hide();
    if (!request) {
        OnStatus(1, 0);
        return;
    }
    // A reply for a view rebuilt since is dropped.
    QPointer<QWidget> asked = content;
    // asked also turns null when the whole panel is destroyed. It is tested first, so a late reply
    // does not reach members through a dangling this.
    request(fixedId(exam->id), [this, asked](int error, int wait) {
        if (asked && asked == content)
            OnStatus(error, wait);
    });
}

void MExam::OnStatus(int error, int wait)
{
    startButton->SetBusy(false);
    if (error != 0) {
        connectionLabel->show();
        return;
    }
    if (wait <= 0) {   // a wait already over (or nonsense below zero) starts at once
        StartLocally();
        return;
    }
    // Back-dates the stored time so that Build later computes the same remainder. With a 600
    // second wait and 200 seconds reported left, now - 400 is stored and 600 - 400 = 200 comes
    // back.
    StoreTime(now() - (qint64(exam->wait) * 60 - wait));
    StartRetake(wait);
}

void MExam::StartLocally()
{
    ClearChoices();
    // Set before the countdown starts, since CountdownTick and Grade return at once without it.
    exam->running = true;
    questionBox->show();
    endButton->show();
    resultLabel->hide();
    timeOverLabel->hide();
    connectionLabel->hide();
    startButton->hide();
    verticalScrollBar()->setValue(0);
    if (exam->duration <= 0)
        return;
    remaining = qint64(exam->duration) * 60;
    timer->setText(QTime(0, 0).addSecs(int(remaining)).toString("hh:mm:ss"));
    timer->adjustSize();
    PlaceTimer();
    timer->show();
    timer->raise();
    countdown->start();
}

void MExam::CountdownTick()
{
    if (!exam || !exam->running)
        return;
    timer->setText(QTime(0, 0).addSecs(int(remaining)).toString("hh:mm:ss"));
    timer->adjustSize();
    // Zero is displayed before the exam ends: the tick that finds remaining at 0 has just written
    // 00:00:00.
    if (remaining > 0) {
        --remaining;
        return;
    }
    timeOverLabel->show();
    // Goes through the button's signal, so a timeout is graded by the same connection as a click.
    // Grade clears running and stops the timer, which keeps this from repeating.
    emit endButton->Clicked();
}

void MExam::Grade()
{
    if (!exam || !exam->running)
        return;
    exam->running = false;
    countdown->stop();
    timer->hide();
    questionBox->hide();
    endButton->hide();
    resultLabel->show();

    Answers answers;
    int correct = 0;
    for (WQuestion *q : qAsConst(questions)) {
        answers.append({q->id, q->Chosen()});
        correct += q->Chosen() == 0 ? 1 : 0;
    }
    const int count = questions.size();
    // The rounded percentage is compared, so 2 of 3 gives (400 + 3) / 6 = 67 and meets a mark of
    // 67. Without questions Percent gives 0, which fails any mark above 0.
    const bool failed = Percent(correct, count) < exam->mark;
    const bool passedBefore = exam->passed;
    if (failed) {
        resultLabel->setText(QString(TEXT_FAILED).arg(correct).arg(count));
        // A wait follows only the failure of an exam not passed before. The time is stored so that
        // rebuilding the view later resumes the wait.
        if (!passedBefore && exam->wait != 0) {
            StoreTime(now());
            StartRetake(qint64(exam->wait) * 60);
        } else {
            startButton->show();
        }
    } else {
        resultLabel->setText(QString(TEXT_PASSED).arg(correct).arg(count));
        // WQuestion names the first option's label answer, so this colours the correct option of
        // each question for the review.
        questionBox->setStyleSheet("#answer {color: #098}");
        questionBox->show();
    }
    // A first pass is reported whether the exam is online or not, a failure only when it is
    // online. Once passed, a repeat sends nothing and a failed repeat does not take passed away.
    if (!passedBefore && (!failed || exam->online)) {
        exam->passed = !failed;
        emit Finished(exam, Report(exam->id, answers));
    }
}

// ---------------------------------------------------------------- retake wait

void MExam::StartRetake(qint64 seconds)
{
    startButton->hide();
    retakeLabel->show();
    retakeLeft = seconds;
    // Drops the connection left by an earlier wait; with two, each timeout would take off two
    // seconds.
    retake->disconnect();
    connect(retake, &QTimer::timeout, this, &MExam::RetakeTick);
    retake->start(TICK_MS);
    // Called directly so the label has its text at once and not a second later.
    RetakeTick();
}

void MExam::RetakeTick()
{
    retakeLabel->setText(RetakeText(retakeLeft));
    if (retakeLeft > 1) {
        --retakeLeft;
        return;
    }
    EndRetake();
}

void MExam::EndRetake()
{
    retake->stop();
    retake->disconnect();
    resultLabel->hide();
    timeOverLabel->hide();
    retakeLabel->hide();
    startButton->show();
}

qint64 MExam::StoredTime() const
{
    return MetaRows::examTime(exam->id);
}

void MExam::StoreTime(qint64 seconds)
{
    MetaRows::setExamTime(exam->id, seconds);   // a failing row only loses the wait, as the other minor tables
}

// ---------------------------------------------------------------- layout

void MExam::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    PlaceTimer();
}

void MExam::PlaceTimer()
{
    // The position depends on the panel's height, so each resize has to move the label again.
    timer->move(TIMER_LEFT, height() - TIMER_BOTTOM);
}
