#include "settings/SSettings.h"

#include "shell/BButton.h"
#include "shell/Config.h"
#include "shell/Database.h"
#include "shell/Hosts.h"
#include "shell/Theme.h"
#include "shell/WDialog.h"
#include "shell/WSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace {
// Head button: icon size and square size in pixels, as for every pane head.
constexpr int HEAD_ICON = 18;
constexpr int HEAD_BUTTON = 30;
// Form: margins on every side, column gap, row gap.
constexpr int FORM_MARGIN = 15;
constexpr int FORM_HSPACING = 15;
constexpr int FORM_VSPACING = 10;
// Section titles: space above (none for the first) and below the title text.
constexpr int SECTION_TOP = 15;
constexpr int SECTION_BOTTOM = 5;
// The buffer label keeps its width while the number changes under the finger.
constexpr int BUFFER_LABEL_WIDTH = 70;
// The buffer slider's range in megabytes (the store allows up to 100).
constexpr int BUFFER_MIN = 1;
constexpr int BUFFER_MAX = 99;
// Gap between the quality radio buttons.
constexpr int QUALITY_SPACING = 25;
// The download window: start hours 0..23, end at most midnight.
constexpr int LAST_START_HOUR = 23;
constexpr int MIDNIGHT = 24;
const char *const OFF = "Off";
const char *const AUTO = "Auto";
} // namespace

const QStringList SSettings::SAMPLE_TYPES = {"Auto", "Float", "Int16", "Int32", "UInt8"};
const QStringList SSettings::SAMPLE_RATES = {"Auto",  "48000", "44100", "32000", "24000",
                                             "22050", "16000", "12000", "11025", "8000"};

SSettings::SSettings(QWidget *parent, const Restart &restartWith) : WPane(parent), restart(restartWith)
{
    title->setText(tr("Settings"));
    help = new BButton("help", tr("Settings Help"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    titleLayout->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(HelpUrl()); });

    form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setContentsMargins(FORM_MARGIN, FORM_MARGIN, FORM_MARGIN, FORM_MARGIN);
    form->setHorizontalSpacing(FORM_HSPACING);
    form->setVerticalSpacing(FORM_VSPACING);
    form->setLabelAlignment(Qt::AlignLeft);
    buildGeneral();
    buildNight();
    buildNetwork();
    buildVideo();
    buildAudio();
    buildReset();
    built = true;
}

QUrl SSettings::HelpUrl()
{
    return QUrl("https://" + Hosts::site() + "/player/help/setting");
}

// ---------------------------------------------------------------- form building

void SSettings::section(const QString &text, bool first)
{
    auto *label = new QLabel(text, content);
    label->setObjectName("sect");
    label->setIndent(0);   // the title's border would otherwise indent its text
    label->setContentsMargins(0, first ? 0 : SECTION_TOP, 0, SECTION_BOTTOM);
    form->addRow(label);
}

QComboBox *SSettings::combo(const QStringList &items)
{
    auto *box = new QComboBox(content);
    box->addItems(items);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setLayoutDirection(Qt::LeftToRight);
    // A wheel turned to scroll the pane must not change a setting on its way.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
    return box;
}

QCheckBox *SSettings::checkBox(const QString &text, bool checked, const char *key, bool *member)
{
    auto *box = new QCheckBox(text, content);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, [key, member](bool on) {
        *member = on;
        CONFIG->setInt(key, on ? 1 : 0);
    });
    form->addRow(box);
    return box;
}

QCheckBox *SSettings::checkBox(const QString &text, bool checked, const char *key, qint32 *member)
{
    auto *box = new QCheckBox(text, content);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, [key, member](bool on) {
        *member = on ? 1 : 0;
        CONFIG->setInt(key, *member);
    });
    form->addRow(box);
    return box;
}

void SSettings::buildGeneral()
{
    section(tr("General Settings"), true);
    language = combo(LANGUAGES);
    language->setCurrentText(CONFIG->plang);
    form->addRow(tr("Language"), language);
    connect(language, &QComboBox::currentTextChanged, this, &SSettings::languageChanged);
    continuePlayback = checkBox(tr("Continue Playback"), CONFIG->pcont, "pcont", &CONFIG->pcont);
    pauseOnFocus = checkBox(tr("Pause on Focus Lost"), CONFIG->ppause, "ppause", &CONFIG->ppause);
}

void SSettings::buildNight()
{
    section(tr("Night Download"));
    QStringList hours{OFF};
    for (int h = 0; h <= LAST_START_HOUR; ++h)
        hours << QString::number(h);
    from = combo(hours);
    till = combo({OFF});
    till->setEnabled(false);
    form->addRow(tr("From"), from);
    form->addRow(tr("Till"), till);
    notice = new QLabel("<div>" + tr("Dl Warn.") + "</div>", content);
    notice->setWordWrap(true);
    form->addRow(notice);
    connect(from, &QComboBox::currentTextChanged, this, &SSettings::fromChanged);
    connect(till, &QComboBox::currentTextChanged, this, &SSettings::tillChanged);
    // A stored start that is no hour of the day (the table was edited or
    // damaged) leaves the window off rather than handing the manager nonsense.
    if (CONFIG->dlfrom >= 0 && CONFIG->dlfrom <= LAST_START_HOUR)
        from->setCurrentText(QString::number(CONFIG->dlfrom));
}

void SSettings::buildNetwork()
{
    section(tr("Network Settings"));
    bufferLabel = new QLabel(content);
    // Wide enough for the slider's largest value in the language's words.
    bufferLabel->ensurePolished();
    const int widest = bufferLabel->fontMetrics().horizontalAdvance(
        tr("Buffer") + " " + QString::number(BUFFER_MAX) + "MB");
    bufferLabel->setFixedWidth(qMax(BUFFER_LABEL_WIDTH, widest + 1));
    buffer = new WSlider(BUFFER_MIN, BUFFER_MAX, qBound(BUFFER_MIN, CONFIG->pcache, BUFFER_MAX), content);
    buffer->setLayoutDirection(Qt::LeftToRight);
    bufferMoved(CONFIG->pcache);
    form->addRow(bufferLabel, buffer);
    connect(buffer, &QSlider::valueChanged, this, &SSettings::bufferMoved);
    // Only a released handle stores: a wheel turn or a drag in progress does not.
    connect(buffer, &QSlider::sliderReleased, this, [this] {
        CONFIG->pcache = buffer->value();
        CONFIG->setInt("pcache", CONFIG->pcache);
    });
    lowComplexity = checkBox(tr("Download Low Complexity File"), CONFIG->vlow, "vlow", &CONFIG->vlow);
}

void SSettings::buildVideo()
{
    section(tr("Video Settings"));
    gpu = checkBox(tr("Render Video Using GPU"), CONFIG->vgpu, "vgpu", &CONFIG->vgpu);
    connect(gpu, &QCheckBox::clicked, this, &SSettings::videoChanged);

    auto *group = new QGroupBox(content);
    group->setFlat(true);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QUALITY_SPACING);
    const QString names[3] = {tr("High"), tr("Medium"), tr("Low")};
    for (int i = 0; i < 3; ++i) {
        const int number = i + 1;
        quality[i] = new QRadioButton(names[i], group);
        quality[i]->setChecked(CONFIG->vquality == number);
        row->addWidget(quality[i]);
        connect(quality[i], &QRadioButton::clicked, this,
                [this, number](bool checked) { qualityClicked(number, checked); });
    }
    row->addStretch();
    form->addRow(tr("Quality"), group);
}

void SSettings::buildAudio()
{
    section(tr("Audio Settings"));
    device = combo({Config::DEFAULT_DEVICE});   // the devices follow when the screen shows
    device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device->setCurrentText(CONFIG->adevice);
    form->addRow(tr("Device"), device);
    connect(device, &QComboBox::currentTextChanged, this, [](const QString &text) {
        CONFIG->adevice = text;
        CONFIG->set("adevice", text.toUtf8());
    });

    sampleType = combo(SAMPLE_TYPES);
    sampleType->setCurrentText(CONFIG->asample);
    form->addRow(tr("Sample Type"), sampleType);
    connect(sampleType, &QComboBox::currentTextChanged, this, [](const QString &text) {
        CONFIG->asample = text;
        CONFIG->set("asample", text.toUtf8());
    });

    sampleRate = combo(SAMPLE_RATES);
    sampleRate->setCurrentText(CONFIG->arate == 0 ? QString(AUTO) : QString::number(CONFIG->arate));
    form->addRow(tr("Sample Rate"), sampleRate);
    connect(sampleRate, &QComboBox::currentTextChanged, this, [](const QString &text) {
        CONFIG->arate = text == AUTO ? 0 : text.toInt();
        CONFIG->setInt("arate", CONFIG->arate);
    });

    mono = checkBox(tr("Mono Audio"), CONFIG->amono != 0, "amono", &CONFIG->amono);
    amplify = checkBox(tr("Amplify Audio"), CONFIG->aamp != 0, "aamp", &CONFIG->aamp);
}

void SSettings::buildReset()
{
    reset = new QPushButton(tr("Reset Database"), content);
    reset->setObjectName("reset");
    form->addRow(reset);
    connect(reset, &QPushButton::clicked, this, &SSettings::askReset);
    form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Asking the sound server for its devices takes tens of milliseconds: done
// when the screen shows (not while the window is built at start-up), and
// again each time, so that a device plugged in since then is offered.
void SSettings::showEvent(QShowEvent *e)
{
    listDevices();
    WPane::showEvent(e);
}

void SSettings::listDevices()
{
    const QSignalBlocker blocker(device);
    while (device->count() > 1)
        device->removeItem(1);
    if (outputDevices)
        device->addItems(outputDevices());
    device->setCurrentText(CONFIG->adevice);
}

// ---------------------------------------------------------------- behaviour

bool SSettings::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QComboBox *>(watched);
    if (e->type() != QEvent::Wheel || !box || box->hasFocus())
        return WPane::eventFilter(watched, e);
    // Combo boxes keep wheel events from their parents: handed on by hand.
    QCoreApplication::sendEvent(scroll->viewport(), e);
    return true;
}

void SSettings::languageChanged(const QString &text)
{
    CONFIG->plang = text;
    CONFIG->set("plang", text.toUtf8());
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Later"));
    dialog->addButton(tr("Restart"), [this] { restartNow(); });
    dialog->setMessage(tr("Language Change Restart."), true);
}

void SSettings::fromChanged(const QString &text)
{
    const bool on = text != QLatin1String(OFF);
    const int start = on ? text.toInt() : -1;
    CONFIG->dlfrom = start;
    CONFIG->setInt("dlfrom", start);
    till->setEnabled(on);
    if (!on) {
        fromHour = -1;
        tillHour = 0;
        if (built)
            emit scheduleChanged(fromHour, tillHour);
        return;
    }
    const QSignalBlocker blocker(till);
    // The window ends at least an hour after it starts and at midnight at the
    // latest, whatever the stored end says.
    const int end = qBound(start + 1, CONFIG->dltill, MIDNIGHT);
    till->clear();
    for (int h = start + 1; h <= MIDNIGHT; ++h)
        till->addItem(QString::number(h));
    CONFIG->dltill = end;
    CONFIG->setInt("dltill", end);
    till->setCurrentText(QString::number(end));
    fromHour = start;
    tillHour = end;
    if (built)
        emit scheduleChanged(fromHour, tillHour);
}

void SSettings::tillChanged(const QString &text)
{
    if (fromHour < 0)
        return;   // the end is chosen only while the window is on
    const int end = text.toInt();
    CONFIG->dltill = end;
    CONFIG->setInt("dltill", end);
    tillHour = end;
    emit scheduleChanged(fromHour, tillHour);
}

void SSettings::announceSchedule()
{
    emit scheduleChanged(fromHour, tillHour);
}

void SSettings::bufferMoved(int value)
{
    bufferLabel->setText(tr("Buffer") + " " + QString::number(value) + "MB");
}

void SSettings::qualityClicked(int number, bool checked)
{
    if (!checked)
        return;
    CONFIG->vquality = number;
    CONFIG->setInt("vquality", number);
    emit videoChanged();
}

void SSettings::askReset()
{
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Cancel"));
    dialog->addButton("Reset DB", [this] {
        if (!examRunning())
            Database::reset(restart);
    });
    dialog->setMessage(tr("Reset Database?"), true);
}

void SSettings::restartNow()
{
    if (examRunning() || restart.run())
        return;
    auto *dialog = new WDialog(window());
    dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->setMessage(QCoreApplication::translate("QObject", "Restart Failed."), true);
}

// A running exam keeps the program open; the main window says why.
bool SSettings::examRunning() const
{
    return examGuard && examGuard();
}
