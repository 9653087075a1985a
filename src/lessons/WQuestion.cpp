/*
 * Builds one exam question as a column: its numbered text, an optional picture and up to four
 * options in a shuffled two-column grid. The constructor installs the layout first, because
 * AddImage and AddOptions append to it in the order they are called. Shuffling moves options on
 * screen only: a button's id stays its index in opts, and Chosen returns that id.
 */
#include "lessons/WQuestion.h"

#include "content/Links.h"
#include "lessons/LImage.h"
#include "lessons/LessonImage.h"
#include "shell/CourseDoc.h"
#include "shell/RichText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {
// Width of an option's radio button column.
constexpr int RADIO_WIDTH = 20;
const QChar RLM(0x200F);

QLabel *htmlLabel(const QString &html, const QDir &folder, QWidget *parent)
{
    // Course HTML: pictures only through the restricted loader, links only
    // where Links allows.
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    RichText(folder.absolutePath()).setLabel(label, "<div>" + QString(RLM) + html + "</div>");
    Links::attach(label);
    return label;
}
}

// A null random falls back to the global generator; passing a seeded one makes the option order
// repeatable.
WQuestion::WQuestion(int number, const QJsonObject &question, const QDir &folder, QWidget *parent,
                     QRandomGenerator *random)
    : QWidget(parent), id(CourseDoc::id(CourseDoc::string(question, "_id")))
{
    setObjectName("question");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);
    layout->addWidget(htmlLabel(QString::number(number) + ". " + CourseDoc::string(question, "desc"), folder, this));
    if (question.contains("img"))
        AddImage(folder, CourseDoc::string(question, "img"));
    AddOptions(CourseDoc::array(question, "opts"), folder, random ? *random : *QRandomGenerator::global());
}

void WQuestion::AddImage(const QDir &folder, const QString &name)
{
    image = new LImage(this);
    image->setObjectName("image");
    image->SetImage(LessonImage::read(LessonImage::file(folder, name)));   // missing: an empty label
    layout()->addWidget(image);
    static_cast<QVBoxLayout *>(layout())->setAlignment(image, Qt::AlignHCenter);
}

// Fisher-Yates shuffle. From 0 1 2 3, draws of 1, 2 and 0 give 0 3 2 1, the same again, then 3 0 2
// 1, which puts option 0 in cell 3.
std::array<int, WQuestion::CELLS> WQuestion::Shuffle(QRandomGenerator &random)
{
    std::array<int, CELLS> cells{0, 1, 2, 3};
    for (int i = CELLS - 1; i >= 1; --i)
        std::swap(cells[i], cells[random.bounded(i + 1)]);
    return cells;
}

void WQuestion::AddOptions(const QJsonArray &options, const QDir &folder, QRandomGenerator &random)
{
    auto *answers = new QWidget(this);
    answers->setObjectName("answers");
    grid = new QGridLayout(answers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Each radio button sits in a row widget of its own, so without the group they would not
    // exclude each other.
    group = new QButtonGroup(this);
    group->setExclusive(true);

    const std::array<int, CELLS> cells = Shuffle(random);
    for (int k = 0; k < options.size() && k < CELLS; ++k) {
        auto *row = new QWidget(answers);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto *radio = new QRadioButton(row);
        radio->setFixedWidth(RADIO_WIDTH);
        group->addButton(radio, k);
        QLabel *text = htmlLabel(options.at(k).toString(), folder, row);
        // Option 0 is the correct one; MExam colours the label by this name after a pass.
        if (k == 0)
            text->setObjectName("answer");
        line->addWidget(radio, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        // Cells count row by row: cell 3 is row 1, column 1.
        grid->addWidget(row, cells[k] / 2, cells[k] % 2);
    }
    layout()->addWidget(answers);
}

int WQuestion::Chosen() const
{
    // Gives -1 while nothing is checked, which MExam treats as unanswered.
    return group->checkedId();
}

void WQuestion::ClearChoice()
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the moment.
    group->setExclusive(false);
    if (QAbstractButton *checked = group->checkedButton())
        checked->setChecked(false);
    group->setExclusive(true);
}
