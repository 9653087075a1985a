#include "controller/Win.h"

#include "platform/KeepAwake.h"
#include "platform/KeyFallback.h"
#include "platform/MediaKeys.h"
#include "platform/StayOnTop.h"
#include "shell/Config.h"
#include "shell/Theme.h"
#include "shell/WDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTimerEvent>
#include <QWheelEvent>

Win *WIN = nullptr;

namespace {
// Window limits: the smallest size that still shows the player's bars, and the first size.
constexpr QSize MIN_SIZE(352, 198);
constexpr QSize FIRST_SIZE(900, 600);
// Side length of the bottom-right resize handle.
constexpr int GRIP_SIZE = 16;
// Interval of the idle tick that hides the overlay controls after inactivity.
constexpr int TICK_MS = 1000;
// Transfer time-out of every request to the course service and the image host.
constexpr int TRANSFER_TIMEOUT_MS = 60000;
// Seconds skipped by the arrow keys and the extra mouse buttons.
constexpr int SKIP_SECONDS = 10;
// Seek flags for a backward and a forward skip (AVSEEK_FLAG_BACKWARD and the
// engine's own forward flag).
constexpr int SEEK_BACK = 1;
constexpr int SEEK_AHEAD = 16;
// The toolkit's largest widget size: the side panel takes its whole row.
constexpr int UNBOUNDED = 16777215;

QHash<QString, QPixmap> ICON_MAP;
}

Win::Win(const QString &packageFile)
{
    Q_UNUSED(packageFile);
    WIN = this;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(MIN_SIZE);
    resize(FIRST_SIZE);
    Theme::buildTitleMetrics();

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    area = new QWidget(this);
    area->setObjectName("main");
    area->setAttribute(Qt::WA_Hover);
    grid->addWidget(area, 0, 0);
    sideWidget = new QFrame(this);
    sideWidget->setObjectName("side");

    updateLayoutMode();
    grip = new QSizeGrip(this);
    grip->resize(GRIP_SIZE, GRIP_SIZE);

    show();
    setCursor(Qt::WaitCursor);
    QApplication::processEvents();
    buildIcons();

    area->installEventFilter(this);
    connectControls();
    setupNetwork();
    connectPlatform();
    startTimer(TICK_MS, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);
}

Win::~Win()
{
    if (WIN == this)
        WIN = nullptr;
}

QPixmap Win::icon(const QString &key)
{
    return ICON_MAP.value(key);
}

void Win::buildIcons()
{
    for (const char *name : {"vid", "aud", "exm", "txt", "dls"})
        ICON_MAP.insert(name, QIcon(QString(":/img/%1.svg").arg(name)).pixmap(13, 13));
    const QTransform turn = QTransform().rotate(180);
    const QPixmap white = QIcon(":/img/arrow.svg").pixmap(15, 15);
    const QPixmap black = QIcon(":/img/arrow_b.svg").pixmap(15, 15);
    ICON_MAP.insert("uw", white);
    ICON_MAP.insert("dw", white.transformed(turn));
    ICON_MAP.insert("ub", black);
    ICON_MAP.insert("db", black.transformed(turn));
}

void Win::setupNetwork()
{
    network.setTransferTimeout(TRANSFER_TIMEOUT_MS);
    network.setAutoDeleteReplies(true);
    // TLS errors are never ignored: no reply is told to ignore them, so a failed
    // handshake ends the request with a network error that its sender handles.
}

void Win::connectControls()
{
}

void Win::connectPlatform()
{
    mediaKeys = new MediaKeys(this);
    connect(mediaKeys, &MediaKeys::Command, this, &Win::hotKey);
    connect(mediaKeys, &MediaKeys::Raise, this, [this] {
        show();
        raise();
        activateWindow();
    });
    keepAwake = new KeepAwake(this);
}

// ---------------------------------------------------------------- layout

void Win::updateLayoutMode()
{
    const bool wide = width() >= WIDE_MIN_WIDTH;
    if (narrowLayout == int(!wide))
        return;
    narrowLayout = !wide;
    sideWidget->setFixedWidth(wide ? SIDE_WIDTH : UNBOUNDED);
    grid->removeWidget(sideWidget);
    if (wide)
        grid->addWidget(sideWidget, 0, 1);
    else
        grid->addWidget(sideWidget, 1, 0);
}

void Win::toggleSidePanel()
{
    const bool visible = !sideWidget->isVisible();
    sideWidget->setVisible(visible);
}

void Win::setAlwaysOnTop(bool on)
{
    if (!StayOnTop::supported())
        return;
    alwaysOnTop = on;
    StayOnTop::apply(this, on);
}

void Win::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// ---------------------------------------------------------------- events

bool Win::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Timer:
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleased(static_cast<QMouseEvent *>(e));
        return true;
    case QEvent::KeyPress:
        keyPressed(static_cast<QKeyEvent *>(e));
        return e->isAccepted();
    case QEvent::Resize:
        grip->move(width() - grip->width(), height() - grip->height());
        updateLayoutMode();
        break;
    case QEvent::Close:
        closeRequested(static_cast<QCloseEvent *>(e));
        return true;
    case QEvent::WindowActivate:
        if (CONFIG && CONFIG->ppause)
            playPause(1);
        break;
    case QEvent::WindowDeactivate:
        if (CONFIG && CONFIG->ppause)
            playPause(0);
        break;
    case QEvent::WindowStateChange:
        windowStateChanged();
        break;
    default:
        break;
    }
    return QFrame::event(e);
}

void Win::mouseReleased(QMouseEvent *e)
{
    if (e->button() == Qt::BackButton)
        seekBy(-SKIP_SECONDS);
    else if (e->button() == Qt::ForwardButton)
        seekBy(SKIP_SECONDS);
    else
        e->ignore();
}

void Win::keyPressed(QKeyEvent *e)
{
    switch (KeyFallback::key(e)) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        playPause(-1);
        break;
    case Qt::Key_BracketLeft:
        stepRate(-1);
        break;
    case Qt::Key_BracketRight:
        stepRate(1);
        break;
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toggleFullScreen();
        break;
    case Qt::Key_Left:
        seekBy(-SKIP_SECONDS);
        break;
    case Qt::Key_Right:
        seekBy(SKIP_SECONDS);
        break;
    case Qt::Key_Up:
        stepGain(1);
        break;
    case Qt::Key_Down:
        stepGain(-1);
        break;
    default:
        e->ignore();
        return;
    }
    e->accept();
}

void Win::windowStateChanged()
{
}

void Win::closeRequested(QCloseEvent *e)
{
    e->ignore();
    if (confirmCloseDuringExam())
        return;
    hide();
    QApplication::processEvents();
    stopSession(true, true);
    if (CONFIG) {
        CONFIG->setInt("prate", CONFIG->prate);
        CONFIG->setInt("pgain", CONFIG->pgain);
    }
    QApplication::quit();
}

bool Win::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == area)
        return areaEvent(e);
    return QFrame::eventFilter(watched, e);
}

bool Win::areaEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        dragging = m->button() == Qt::LeftButton && !isFullScreen();
        if (dragging)
            pressPosition = m->pos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging = false;
        if (static_cast<QMouseEvent *>(e)->button() == Qt::MiddleButton)
            toggleFullScreen();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            playPause(-1);
        return true;
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (dragging)
            move(pos() + m->pos() - pressPosition);
        pressPosition = m->pos();
        return true;
    }
    case QEvent::Wheel:
        stepGain(static_cast<QWheelEvent *>(e)->angleDelta().y() > 0 ? 1 : -1);
        return true;
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

bool Win::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // The media play/pause key arrives through the MPRIS service (MediaKeys),
    // not as a native message, on this platform.
    return QFrame::nativeEvent(eventType, message, result);
}

void Win::hotKey(int mode)
{
    if (playPause(mode))
        activateWindow();
}

// ---------------------------------------------------------------- controls

void Win::seekBy(int seconds)
{
    Q_UNUSED(seconds);
}

void Win::stepRate(int step)
{
    Q_UNUSED(step);
}

void Win::stepGain(int step)
{
    Q_UNUSED(step);
}

// ---------------------------------------------------------------- session

void Win::openItem(WContent *row)
{
    Q_UNUSED(row);
}

void Win::stopSession(bool keepView, bool wait)
{
    Q_UNUSED(keepView);
    Q_UNUSED(wait);
    playPause(0);
}

bool Win::playPause(int mode)
{
    Q_UNUSED(mode);
    if (!engine)
        return false;
    return playing;
}

void Win::deleteMediaFiles(WMedia *row)
{
    Q_UNUSED(row);
}

void Win::examFinished(WExam *exam, const QByteArray &report)
{
    Q_UNUSED(exam);
    Q_UNUSED(report);
}

bool Win::confirmCloseDuringExam()
{
    return false;
}

// ---------------------------------------------------------------- service

void Win::openCourse(const QByteArray &lid, const QByteArray &cid)
{
    Q_UNUSED(lid);
    Q_UNUSED(cid);
}

void Win::closeCourse(int code, int number, const QString &text)
{
    Q_UNUSED(code);
    Q_UNUSED(number);
    Q_UNUSED(text);
}

void Win::finishOpening(int code, int number, const QString &text)
{
    Q_UNUSED(code);
    Q_UNUSED(number);
    Q_UNUSED(text);
}

void Win::queueReport(int kind, const QByteArray &payload, bool storeOnly)
{
    Q_UNUSED(kind);
    Q_UNUSED(payload);
    Q_UNUSED(storeOnly);
}

void Win::sendExamRequest(const QByteArray &payload, std::function<void(int, int)> done)
{
    Q_UNUSED(payload);
    Q_UNUSED(done);
}

void Win::fetchImage(const QString &name, std::function<void()> done)
{
    Q_UNUSED(name);
    if (done)
        done();
}

void Win::prefetchImages(const QJsonArray &items)
{
    Q_UNUSED(items);
}
