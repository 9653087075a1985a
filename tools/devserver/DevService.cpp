/*
 * Answers the binary POST messages of the course service. post checks the two leading bytes and
 * dispatches on the kind; the handlers check the length before they cut out ids at fixed offsets.
 * Ids travel as raw bytes but are looked up in DevState as lower-case hex. Reports are stored
 * first and exam results are graded afterwards, so grading can change later refresh and exam-wait
 * replies but not the reply to the report itself.
 */
#include "DevService.h"

#include "DevState.h"

#include <QJsonDocument>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int kHead = 2;                                    // kind byte and format byte
// With the 12-byte ids DevReport describes, this is 2 + 24 + 8 = 34 bytes. The exam request is 26,
// which is also the smallest report.
constexpr int kRefreshSize = kHead + 2 * DevService::kIdBytes + 8;
constexpr int kExamSize = kHead + 2 * DevService::kIdBytes;
constexpr int kReportMin = kHead + 2 * DevService::kIdBytes;
constexpr int kAnswerBytes = DevService::kIdBytes + 1;      // question id and chosen option

QString hexAt(const QByteArray &body, int at)
{
    return QString::fromLatin1(body.mid(at, DevService::kIdBytes).toHex());
}

// The first entry with the id wins; no match gives an empty object, which the caller has to test
// for.
QJsonObject findEntry(const QJsonArray &data, const QString &id)
{
    for (const QJsonValue &v : data)
        if (v.toObject().value(QLatin1String("_id")).toString() == id)
            return v.toObject();
    return {};
}

} // namespace

DevResponse DevService::post(const DevRequest &request, DevState &state)
{
    const QByteArray &body = request.body;
    if (body.size() < kHead || body.at(1) != 1)
        return DevResponse::make(400, "body must start with a kind byte and the byte 1\n");
    // Read as unsigned, so kinds from 128 up do not turn negative.
    const int kind = quint8(body.at(0));
    switch (kind) {
    case Refresh:
        return refresh(body, state);
    case ExamRequest:
        return examRequest(body, state);
    case WatchLog:
    case ExamResult:
        return report(kind, body, state);
    default:
        return DevResponse::make(400, "unknown kind\n");
    }
}

// Reply: {"crs": {"info", "data"}, "sync", "pub"} when the stamp sent differs
// from the course's, and "user" whenever the service has learnt something
// about the package's user (a passed exam) since the package was loaded.
DevResponse DevService::refresh(const QByteArray &body, DevState &state)
{
    if (body.size() != kRefreshSize)
        return DevResponse::make(400, "refresh body: 11, 1, lid, cid, sync\n");
    const QString lid = hexAt(body, kHead);
    const QString cid = hexAt(body, kHead + kIdBytes);
    // The stamp is the last 8 bytes, in network byte order; the exact size check above keeps this
    // read inside the body.
    const qint64 sync = qFromBigEndian<qint64>(body.constData() + kHead + 2 * kIdBytes);
    DevState::Course course;
    // The course is found by cid alone, so the lid is compared separately to reject a course of
    // another package.
    if (!state.course(cid, &course) || course.lid != lid)
        return DevResponse::make(404, "no such course\n");
    QJsonObject reply;
    // Any difference triggers a full reply, even when the client's stamp is the higher one.
    if (sync != course.sync) {
        reply.insert(QLatin1String("crs"), QJsonObject{{QLatin1String("info"), course.info},
                                                       {QLatin1String("data"), course.data}});
        reply.insert(QLatin1String("sync"), double(course.sync));
        const QJsonObject pub = state.packageInfo(lid);
        if (!pub.isEmpty())
            reply.insert(QLatin1String("pub"), pub);
    }
    // Independent of the stamp: with equal stamps and no user change the reply is an empty JSON
    // object, still with status 200.
    if (state.packageUserChanged(lid))
        reply.insert(QLatin1String("user"), state.packageUser(lid));
    return DevResponse::make(200, QJsonDocument(reply).toJson(QJsonDocument::Compact),
                             "application/json");
}

DevResponse DevService::examRequest(const QByteArray &body, DevState &state)
{
    if (body.size() != kExamSize)
        return DevResponse::make(400, "exam request body: 50, 1, lid, exam id\n");
    DevResponse r = DevResponse::make(200, {});
    // The wait is looked up by the exam id, the second id in the body; the lid plays no part in
    // it.
    r.headers.append({"x-wait", QByteArray::number(state.examWait(hexAt(body, kHead + kIdBytes)))});
    return r;
}

DevResponse DevService::report(int kind, const QByteArray &body, DevState &state)
{
    if (body.size() < kReportMin)
        return DevResponse::make(400, "report body: kind, 1, lid, cid, payload\n");
    DevReport r;
    r.kind = kind;
    r.lid = body.mid(kHead, kIdBytes);
    r.cid = body.mid(kHead + kIdBytes, kIdBytes);
    r.payload = body.mid(kReportMin);
    // Stored before grading, so a result that cannot be graded is still kept and answered with
    // 200.
    state.addReport(r);
    if (kind == ExamResult)
        gradeExamResult(QString::fromLatin1(r.lid.toHex()), QString::fromLatin1(r.cid.toHex()),
                        r.payload, state);
    return DevResponse::make(200, {});
}

// An exam result passes when the correct count reaches the exam's mark; the
// service then lists the exam among the package user's passed exams. A failed
// online exam starts its retake wait, which later exam requests report.
void DevService::gradeExamResult(const QString &lid, const QString &cid,
                                 const QByteArray &payload, DevState &state)
{
    // The payload is the exam id, one byte with the correct count, then 13 bytes per answer. 13
    // and 39 bytes are accepted (no answers, two answers), while 40 is dropped.
    if (payload.size() < kIdBytes + 1 || (payload.size() - kIdBytes - 1) % kAnswerBytes != 0)
        return;
    DevState::Course course;
    if (!state.course(cid, &course))
        return;
    const QString exam = QString::fromLatin1(payload.left(kIdBytes).toHex());
    const QJsonObject entry = findEntry(course.data, exam);
    // The total comes from the course data, not from the number of answers sent.
    const int questions = entry.value(QLatin1String("items")).toArray().size();
    const QJsonObject settings = entry.value(QLatin1String("exam")).toObject();
    const int mark = settings.value(QLatin1String("mark")).toInt();
    const int wait = settings.value(QLatin1String("wait")).toInt();
    const int correct = quint8(payload.at(kIdBytes));
    // Needed before the comparison: a missing entry reads as mark 0 and 0 questions, and 0 percent
    // would then count as a pass.
    if (entry.isEmpty())
        return;
    // Rounded to the nearest whole percent: 2 of 3 gives 67 and passes a mark of 67. An exam
    // without questions counts as 0 percent, which avoids dividing by zero.
    const long percent = questions > 0 ? std::lround(correct * 100.0 / questions) : 0;
    if (percent >= mark)
        state.markExamPassed(lid, exam);
    else if (settings.value(QLatin1String("online")).toInt() != 0 && wait > 0)
        state.startExamWait(exam, wait * 60);
}
