#pragma once
// The exam panel over the player area: the exam's head with its features, the
// questions with shuffled options, "Start Exam" (asking the course service
// first for online exams), the countdown, grading, the result, the review of
// a passed exam and the retake wait. One for the whole run, owned by the
// player area. GUI thread only.

#include "content/WExam.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;
class BLoad;
class WQuestion;

class MExam : public QScrollArea
{
    Q_OBJECT
public:
    // Sends the exam status request with payload (the exam's 12-byte id); done
    // gets the reply's network error (0: none) and its "x-wait" seconds.
    using Requester = std::function<void(const QByteArray &payload, std::function<void(int error, int wait)> done)>;
    // Seconds since the epoch.
    using Clock = std::function<qint64()>;

    // A question and the option chosen for it (its index in "opts"; -1: none).
    using Answers = QList<QPair<QByteArray, int>>;

    explicit MExam(QWidget *parent = nullptr);

    // The opened course's "data" folder (question pictures).
    void SetFolder(const QDir &folder) { folder_ = folder; }
    void SetRequester(Requester requester) { request = std::move(requester); }
    void SetClock(Clock clock) { now = std::move(clock); }

    // Builds the view of the exam and shows the panel; the exam already built
    // only has its choices cleared.
    void Show(WExam *exam);

    // "%1 دقیقه", "%1 ساعت" or "%1 روز" for a wait of that many minutes.
    static QString WaitText(int minutes);
    // The retake countdown's text at s seconds left.
    static QString RetakeText(qint64 seconds);
    // Correct answers in percent, rounded half away from zero; 0 without questions.
    static int Percent(int correct, int count);
    // The report: exam id, correct count (low 8 bits), then the question id
    // and chosen option of every answered question in order.
    static QByteArray Report(const QByteArray &examId, const Answers &answers);

    // One second of the exam countdown and of the retake countdown (the
    // timers call these).
    void CountdownTick();
    void RetakeTick();

    WExam *Exam() const { return exam; }
    const QList<WQuestion *> &Questions() const { return questions; }
    QWidget *QuestionBox() const { return questionBox; }
    QLabel *Title() const { return title; }
    QLabel *Features() const { return features; }
    BLoad *StartButton() const { return startButton; }
    BLoad *EndButton() const { return endButton; }
    QLabel *Timer() const { return timer; }
    QLabel *ConnectionLabel() const { return connectionLabel; }
    QLabel *TimeOverLabel() const { return timeOverLabel; }
    QLabel *ResultLabel() const { return resultLabel; }
    QLabel *RetakeLabel() const { return retakeLabel; }
    QTimer *CountdownTimer() const { return countdown; }
    QTimer *RetakeTimer() const { return retake; }

signals:
    // The exam ended with a report for the course service; exam->passed holds
    // the outcome.
    void Finished(WExam *exam, const QByteArray &report);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void Build(WExam *row);
    void BuildHead(QVBoxLayout *layout);
    QString FeatureText() const;
    void BuildQuestions(QVBoxLayout *layout);
    void BuildFoot(QVBoxLayout *layout);
    QLabel *AddLabel(QVBoxLayout *layout, const char *name, const QString &text);
    void ClearChoices();
    void Start();
    void OnStatus(int error, int wait);
    void StartLocally();
    void Grade();
    void StartRetake(qint64 seconds);
    void EndRetake();
    void PlaceTimer();
    qint64 StoredTime() const;
    void StoreTime(qint64 seconds);

    QPointer<WExam> exam;              // the exam built; null before the first
    QList<WQuestion *> questions;      // of that exam, in order
    QLabel *timer = nullptr;           // the floating countdown label
    QDir folder_;                      // the course's "data" folder

    // Parts of the current view (deleted with its content widget).
    QPointer<QWidget> content;
    QLabel *title = nullptr;
    QLabel *features = nullptr;
    QWidget *questionBox = nullptr;
    BLoad *endButton = nullptr;
    BLoad *startButton = nullptr;
    QLabel *connectionLabel = nullptr;
    QLabel *timeOverLabel = nullptr;
    QLabel *resultLabel = nullptr;
    QLabel *retakeLabel = nullptr;
    QTimer *countdown = nullptr;
    QTimer *retake = nullptr;
    qint64 remaining = 0;       // seconds the countdown shows next
    qint64 retakeLeft = 0;      // seconds the retake countdown shows next

    Requester request;
    Clock now;
};
