#include "content/SCourse.h"

#include "content/CourseDoc.h"
#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSegment.h"
#include "content/WText.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

SCourse::SCourse(QWidget *parent) : WSPane(parent)
{
    // Rows travel in signals (queued connections and spies need the types).
    qRegisterMetaType<WContent *>("WContent*");
    qRegisterMetaType<WMedia *>("WMedia*");
}

void SCourse::build(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user)
{
    emit Cleared();
    auto *widget = new QWidget();
    rows = new QVBoxLayout(widget);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 10);
    setContent(widget);
    title->setText(Theme::elide(CourseDoc::string(info, "name")));
    buildRows(folder, data, user);
    rows->addStretch();
    show();
}

void SCourse::buildRows(const QDir &folder, const QJsonArray &data, const QJsonObject &user)
{
    const QVector<CourseDoc::Entry> plan = CourseDoc::plan(data);
    QVector<QWidget *> built(plan.size(), nullptr);
    for (int i = 0; i < plan.size(); ++i) {
        const CourseDoc::Entry &e = plan[i];
        const QJsonObject entry = data.at(e.index).toObject();
        if (e.segment) {
            auto *segment = new WSegment(CourseDoc::string(entry, "name"), CourseDoc::string(entry, "desc"), content);
            rows->addWidget(segment);
            built[i] = segment;
            continue;
        }
        auto *segment = e.parent >= 0 ? static_cast<WSegment *>(built[e.parent]) : nullptr;
        auto *gate = e.gate >= 0 ? static_cast<WExam *>(built[e.gate]) : nullptr;
        QWidget *parent = segment ? segment->container : content;
        WContent *row = nullptr;
        if (e.kind == CourseDoc::Media)
            row = new WMedia(entry, e.number, gate, segment, this, folder, parent);
        else if (e.kind == CourseDoc::Text)
            row = new WText(entry, e.number, gate, segment, this, folder, parent);
        else
            row = new WExam(entry, e.number, gate, segment, this,
                            CourseDoc::passed(user, CourseDoc::string(entry, "_id")), parent);
        if (segment)
            segment->addRow(row);
        else
            rows->addWidget(row);
        built[i] = row;
    }
}

void SCourse::search(const QString &filter)
{
    const auto children = content->findChildren<WSearch *>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch *child : children)
        child->search(filter);
}
