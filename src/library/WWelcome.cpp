/*
 * Lays out a centred title, a wrapped text and a button, and passes a click on to the package
 * import. Added is emitted only after a successful import; a cancelled choice changes nothing, and
 * a refused file has already been explained in a dialog.
 */
#include "library/WWelcome.h"

#include "library/PackageImport.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int MARGIN = 30;   // room around the welcome text in the narrow panel
} // namespace

WWelcome::WWelcome(QWidget *parent) : QWidget(parent)
{
    setObjectName("welcome");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->setSpacing(MARGIN / 2);
    // Spare height is shared 1 to 2 with the stretch at the end: of 300 pixels, 100 go above the
    // text and 200 below.
    layout->addStretch(1);

    auto *title = new QLabel(tr("Welcome"), this);
    title->setObjectName("name");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *text = new QLabel(tr("Welcome Text."), this);
    text->setObjectName("desc");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);

    addButton = new QPushButton(tr("Add Course"), this);
    addButton->setObjectName("add");
    addButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(addButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connect(addButton, &QPushButton::clicked, this, &WWelcome::importPackage);
}

void WWelcome::importPackage()
{
    if (PackageImport::chooseAndImport(window()))
        emit Added();
}
