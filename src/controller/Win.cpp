#include "controller/Win.h"

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/EngineLoader.h"
#include "controller/Session.h"
#include "controller/Uploads.h"
#include "downloads/SDownloads.h"
#include "lessons/MError.h"
#include "lessons/MExam.h"
#include "library/PackageImport.h"
#include "media/Engine.h"
#include "platform/HeapTrim.h"
#include "platform/KeepAwake.h"
#include "platform/KeyFallback.h"
#include "platform/MediaKeys.h"
#include "platform/QuitSignals.h"
#include "platform/StayOnTop.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "settings/SSettings.h"
#include "shell/BButton.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "shell/Icons.h"
#include "shell/Logging.h"
#include "shell/Theme.h"
#include "shell/WDialog.h"
#include "shell/WSlider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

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
// By then the first seconds of an item, or the pictures of the size before a
// resize, have freed what they held only for a while.
constexpr int HEAP_TRIM_AFTER_CHANGE_MS = 3000;
// Seconds skipped by the arrow keys and the extra mouse buttons.
constexpr int SKIP_SECONDS = 10;
// The toolkit's largest widget size: the side panel takes its whole row.
constexpr int UNBOUNDED = 16777215;

QSize devicePixels(const QSize &size)
{
    return size * QGuiApplication::primaryScreen()->devicePixelRatio();
}
}

Win::Win(const QString &packageFile)
{
    WIN = this;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setLayoutDirection(Qt::LeftToRight);   // only the side panel follows the language
    setMinimumSize(MIN_SIZE);
    resize(FIRST_SIZE);
    Theme::buildTitleMetrics();

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    main = new WMain(this);
    connect(main, &WMain::NeedOpenGL, this, &Win::allowOpenGL);
    grid->addWidget(main, 0, 0);
    side = new WSide(this);
    connectSide();

    updateLayoutMode();
    grip = new QSizeGrip(this);
    grip->resize(GRIP_SIZE, GRIP_SIZE);

    show();
    setCursor(Qt::WaitCursor);
    // Draws the window now. A click on the library it shows waits until the
    // window is built and its rows answer: taken here, it would be lost.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Before any network client: the TLS library starts here, not before the window.
    Hosts::trustCa();
    engineLoader = new EngineLoader(this);
    Icons::build();
    side->connectScreens();
    side->settings->examGuard = [this] { return confirmCloseDuringExam(); };
    side->settings->outputDevices = [this] { return needEngine() ? engine->OutputDevices() : QStringList(); };

    session = new Session(this);
    // The download manager pauses while a media item plays and takes "Add to Download List".
    SDownloads *downloads = side->downloads;
    session->setDownloads({[downloads](bool paused, const QByteArray &id) { downloads->setPaused(paused, id); },
                           [downloads](const Session::DownloadEntry &e) {
                               downloads->addEntry(e.lid, e.cid, e.id, e.variant, e.size, e.name);
                           }});
    main->installEventFilter(this);
    setupNetwork();
    connectPlatform();
    connectControls();
    connect(engineLoader, &EngineLoader::Loaded, this, &Win::needEngine);
    // The engine's module loads on a worker thread once the window has been
    // drawn: the load holds the dynamic loader, which the first paint needs
    // too (Qt's plug-ins). An item opened before it is there waits for it.
    if (EngineLoader::linkedIn()) {
        engineLoader->start();   // made at once
    } else {
        QTimer::singleShot(0, this, [this] {
            repaint();
            engineLoader->start();
        });
    }
    uploadQueue->resendStored();
    courseService->checkVersion();
    startTimer(TICK_MS, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);
    built = true;
    if (closeWhileBuilding)
        QTimer::singleShot(0, this, &Win::shutDown);
    // The library already shows: list the imported courses at once.
    if (!packageFile.isEmpty() && PackageImport::importWithDialog(packageFile, this))
        side->showLibrary();
}

Win::~Win()
{
    // The clients of the network manager go before it.
    delete uploadQueue;
    delete courseService;
    delete engine;
    // Pictures already posted to the window own their frames: delivered now
    // (the renderer frees them), not dropped with the window's event queue.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (WIN == this)
        WIN = nullptr;
}

// ---------------------------------------------------------------- wiring

bool Win::needEngine()
{
    if (engine)
        return true;
    if (!session || engineFailed)
        return false;   // the window is still being built, or no module
    // Lives in its own thread: no parent, deleted here. Its constructor registers
    // "WMedia*" for queued signals (as an opaque pointer: the engine has no widgets).
    engine = engineLoader->create();
    if (!engine) {
        engineFailed = true;
        qCWarning(lcEngine) << "the media engine cannot be loaded:" << engineLoader->error();
        return false;
    }
    connectEngine();
    engine->SetSize(devicePixels(main->size()));
    // The controls hold the stored (or already changed) rate and gain.
    engine->SetRate((main->Foot()->Rate()->Slider()->value() + 5) / 10.0);
    engine->SetGain(main->Foot()->Gain()->Slider()->value() / 100.0);
    return true;
}

void Win::connectEngine()
{
    // Every signal is checked against the current item by the session: one
    // queued before the current open began belongs to an item already left.
    connect(engine, &Engine::Paint, this, [this](AVFrame *frame) {
        if (session->engineOnCurrent())
            main->OnPaint(frame);
        else
            av_frame_free(&frame);   // the receiver owns it
    });
    connect(engine, &Engine::Loading, session, &Session::onLoading);
    connect(engine, &Engine::Error, session, &Session::onError);
    connect(engine, &Engine::Started, session, &Session::onStarted);
    // What the first seconds of an item leave free inside the heap goes back
    // to the system (measured: 1.9 MB in the decoder's arena, for as long as
    // the item plays); only the heap's top would go back by itself. So do the
    // pictures of the size before a resize (measured: 16 MB after a full-screen
    // size and back, for as long as the item played).
    heapTrim = new QTimer(this);
    heapTrim->setObjectName(QStringLiteral("heapTrim"));
    heapTrim->setSingleShot(true);
    heapTrim->setInterval(HEAP_TRIM_AFTER_CHANGE_MS);
    connect(heapTrim, &QTimer::timeout, this, [] { HeapTrim::run(); });
    connect(engine, &Engine::Started, heapTrim, qOverload<>(&QTimer::start));
    connect(engine, &Engine::Downloading, session, &Session::onDownloading);
    connect(engine, &Engine::Playing, this, [this](int second, bool afterSeek) {
        if (second >= 0 && session->engineOnCurrent())
            lastSecond = second;
        session->onPlaying(second, afterSeek);
    });
}

void Win::connectControls()
{
    connectHead();
    WFoot *foot = main->Foot();
    connect(foot->PlayButton(), &QPushButton::clicked, this, [this] { playPause(-1); });
    connect(foot->SideButton(), &QPushButton::clicked, this, &Win::toggleSidePanel);
    connect(main->SideButton(), &QPushButton::clicked, this, &Win::toggleSidePanel);
    connect(foot->Slider(), &QSlider::valueChanged, this, [this](int second) {
        if (engine)
            engine->Seek(second, Engine::SEEK_EXACT);
    });
    connect(foot->Gain(), &WGain::Changed, session, &Session::gainChanged);
    connect(foot->Rate(), &WRate::Changed, session, &Session::rateChanged);
    applyStoredControls();

    MError *error = main->Error();
    connect(error, &MError::Retry, this, [this] { openItem(currentMedia); });
    connect(error, &MError::Redownload, this, [this] {
        WMedia *media = currentMedia;
        deleteMediaFiles(media);
        openItem(media);
    });
    connect(error, &MError::GoToExam, this, [this] { openItem(currentExam); });
    connectExam();
}

void Win::connectExam()
{
    MExam *exam = main->Exam();
    exam->SetRequester([this](const QByteArray &payload, std::function<void(int, int)> done) {
        sendExamRequest(payload, std::move(done));
    });
    connect(exam, &MExam::Finished, this, &Win::examFinished);
}

void Win::connectHead()
{
    WHead *head = main->Head();
    head->Pin()->setToolTip(StayOnTop::toolTip(head->Pin()->toolTip()));
    connect(head->Pin(), &QPushButton::clicked, this, [this] { setAlwaysOnTop(!alwaysOnTop); });
    connect(head->Min(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(head->Max(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->Norm(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->Full(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    connect(head->Close(), &QPushButton::clicked, this, &QWidget::close);
}

void Win::applyStoredControls()
{
    // Set from the settings; a control already at the stored value sends no
    // change, so the value is applied to the engine directly then.
    WGain *gain = main->Foot()->Gain();
    WRate *rate = main->Foot()->Rate();
    const int storedGain = CONFIG ? CONFIG->pgain : gain->Slider()->value();
    const int storedRate = CONFIG ? CONFIG->prate : rate->Slider()->value();
    if (gain->Slider()->value() == storedGain)
        session->gainChanged(storedGain);
    else
        gain->SetValue(storedGain, false);
    if (rate->Slider()->value() == storedRate)
        session->rateChanged(storedRate);
    else
        rate->SetValue(storedRate, false);
}

void Win::setupNetwork()
{
    network = new QNetworkAccessManager(this);
    network->setTransferTimeout(TRANSFER_TIMEOUT_MS);
    network->setAutoDeleteReplies(true);
    // TLS errors are never ignored: no reply is told to ignore them, so a failed
    // handshake ends the request with a network error that its sender handles.
    courseService = new Service(network, {courseOpen, lid, cid, courseFolder, courseName, packageUser}, this);
    courseService->setHooks(serviceHooks());
    uploadQueue = new Uploads(courseService, this);
    connect(uploadQueue, &Uploads::NotStored, this, [this] {
        auto *dialog = new WDialog(this);
        dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
        dialog->setMessage(tr("Report Unsaved."), true);
    });
}

Service::Hooks Win::serviceHooks()
{
    Service::Hooks h;
    h.busy = [this](bool busy) {
        setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
        side->setEnabled(!busy);
        if (busy)
            main->ShowLoading(0, QString());
    };
    h.showError = [this](int code, int number, const QString &text) { main->ShowError(code, number, text); };
    h.prepare = [this](const QString &folder, const QString &prefix, const QJsonObject &user) {
        // Without an engine the course's lessons and exams still open.
        return !needEngine() || engine->PrepareCourse(folder, prefix, user) == 0;
    };
    h.showCourse = [this](const QString &folder, const QJsonObject &info, const QJsonArray &document,
                          const QJsonObject &user) {
        side->showCourse(QDir(folder), info, document, user);
    };
    h.coursePicture = [this](const QByteArray &, const QString &name, const QDir &dataDir) {
        main->OpenCourse(name, dataDir);
    };
    h.hideSide = [this] { setSidePanelVisible(false); };
    h.closeGuard = [this] { return confirmCloseDuringExam(); };
    h.stopSession = [this] { stopSession(true, false); };
    h.idleView = [this] { main->ShowLogo(); };
    h.showLibrary = [this] {
        setSidePanelVisible(true);
        side->showLibrary();
    };
    return h;
}

// The side panel's screens ask the window through the panel's signals.
void Win::connectSide()
{
    connect(side, &WSide::OpenCourse, this, &Win::openCourse);
    connect(side, &WSide::CloseCourse, this, [this] { closeCourse(0, 0, QString()); });
    connect(side, &WSide::OpenItem, this, &Win::openItem);
    connect(side, &WSide::Download, this, &Win::addToDownloadList);
    connect(side, &WSide::Delete, this, &Win::deleteMediaFiles);
    // The rows go away with the old content: the session forgets them.
    connect(side, &WSide::Cleared, this, [this] {
        currentItem = nullptr;
        currentMedia = nullptr;
        currentExam = nullptr;
    });
    connect(side, &WSide::VideoChanged, this, [this] {
        main->ApplyVideoSettings();
        if (engine)
            engine->ApplyVideoSettings();
    });
    connect(side, &WSide::ResetPlayer, this, [this] { main->ShowLogo(); });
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
    // A termination request (log-out, shutdown, a terminal's interrupt) cannot
    // be refused, not even during an exam: it ends the program as a close does.
    connect(new QuitSignals(this), &QuitSignals::Quit, this, &Win::shutDown);
}

void Win::openPackage(const QString &file)
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // A course being watched stays open; the library lists the new courses
    // when it is shown again.
    if (!file.isEmpty() && PackageImport::importWithDialog(file, this) && !courseOpen)
        side->showLibrary();
}

// ---------------------------------------------------------------- layout

void Win::updateLayoutMode()
{
    const bool wide = width() >= WIDE_MIN_WIDTH;
    if (narrowLayout == int(!wide))
        return;
    narrowLayout = !wide;
    main->SetSidebarVertical(!wide);
    side->setFixedWidth(wide ? SIDE_WIDTH : UNBOUNDED);
    grid->removeWidget(side);
    if (wide)
        grid->addWidget(side, 0, 1);
    else
        grid->addWidget(side, 1, 0);
}

void Win::toggleSidePanel()
{
    setSidePanelVisible(!side->isVisible());
}

void Win::setSidePanelVisible(bool visible)
{
    side->setVisible(visible);
    main->SetSidebarOpen(visible);
}

void Win::setAlwaysOnTop(bool on)
{
    if (!StayOnTop::supported())
        return;   // the pin's tool tip says why
    alwaysOnTop = on;
    StayOnTop::apply(this, on);
    main->Head()->SetPinned(on);
}

void Win::allowOpenGL()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    const QWindow *handle = windowHandle();
    if (!handle || handle->surfaceType() != QSurface::RasterSurface)
        return;
    const bool shown = isVisible();
    const bool active = isActiveWindow();   // keys keep reaching the player
    const QRect place = geometry();
    const Qt::WindowStates states = windowState();
    hide();
    destroy(true, true);
    create();
    setGeometry(place);
    setWindowState(states);
    if (shown)
        show();
    if (active)
        activateWindow();
}

void Win::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// ---------------------------------------------------------------- window events

bool Win::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Timer:
        if (playing)
            main->ShowControls(false);
        return true;
    case QEvent::MouseButtonRelease:
        return mouseReleased(static_cast<QMouseEvent *>(e));
    case QEvent::KeyPress:
        main->ShowControls(true);
        return keyPressed(static_cast<QKeyEvent *>(e));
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
        main->Head()->SetWindowState(isMaximized(), isFullScreen());
        main->ShowControls(true);
        break;
    default:
        break;
    }
    return QFrame::event(e);
}

bool Win::mouseReleased(QMouseEvent *e)
{
    if (e->button() == Qt::BackButton)
        seekBy(-SKIP_SECONDS, Engine::SEEK_BACK);
    else if (e->button() == Qt::ForwardButton)
        seekBy(SKIP_SECONDS, Engine::SEEK_AHEAD);
    else
        return false;   // not handled, and no default handling either
    return true;
}

bool Win::keyPressed(QKeyEvent *e)
{
    switch (KeyFallback::key(e)) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
        playPause(-1);
        break;
    case Qt::Key_BracketLeft:
        main->Foot()->Rate()->SetValue(-1, true);
        break;
    case Qt::Key_BracketRight:
        main->Foot()->Rate()->SetValue(1, true);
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
        seekBy(-SKIP_SECONDS, Engine::SEEK_BACK);
        break;
    case Qt::Key_Right:
        seekBy(SKIP_SECONDS, Engine::SEEK_AHEAD);
        break;
    case Qt::Key_Up:
        main->Foot()->Gain()->SetValue(1, true);
        break;
    case Qt::Key_Down:
        main->Foot()->Gain()->SetValue(-1, true);
        break;
    default:
        e->ignore();
        return false;
    }
    e->accept();
    return true;
}

void Win::closeRequested(QCloseEvent *e)
{
    e->ignore();   // the window decides itself
    if (!built) {
        closeWhileBuilding = true;
        return;
    }
    if (confirmCloseDuringExam())
        return;
    shutDown();
}

void Win::shutDown()
{
    hide();
    QApplication::processEvents();
    stopSession(true, true);
    uploadQueue->settleBeforeExit();
    if (CONFIG) {
        CONFIG->setInt("prate", CONFIG->prate);
        CONFIG->setInt("pgain", CONFIG->pgain);
    }
    QApplication::quit();
}

bool Win::confirmCloseDuringExam()
{
    if (!currentExam || !currentExam->running)
        return false;
    auto *dialog = new WDialog(this);
    dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->setMessage(tr("Exam Active."), true);
    return true;
}

// ---------------------------------------------------------------- player-area events

bool Win::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == main)
        return areaEvent(e);
    return QFrame::eventFilter(watched, e);
}

bool Win::areaEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        areaPressed(static_cast<QMouseEvent *>(e));
        return true;
    case QEvent::MouseButtonRelease:
        dragging = false;
        if (static_cast<QMouseEvent *>(e)->button() == Qt::MiddleButton)
            toggleFullScreen();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            playPause(-1);
        return true;
    case QEvent::MouseMove:
        areaMoved(static_cast<QMouseEvent *>(e));
        return true;
    case QEvent::Wheel:
        main->Foot()->Gain()->SetValue(static_cast<QWheelEvent *>(e)->angleDelta().y() > 0 ? 1 : -1, true);
        return true;
    case QEvent::HoverMove:
        main->ShowControls(true);
        return true;
    case QEvent::Resize:
        if (engine) {
            engine->SetSize(devicePixels(main->size()));
            heapTrim->start();
        }
        return false;
    default:
        return false;
    }
}

void Win::areaPressed(QMouseEvent *e)
{
    dragging = e->button() == Qt::LeftButton && !isFullScreen();
    systemMoveTried = false;
    if (dragging)
        pressPosition = e->globalPos();
}

// Global positions: the pointer's place in the player area shifts as soon as
// the window moves. The window system's own move is asked for first (the only
// way on Wayland, where a client cannot place its window); where it has none
// the window follows the pointer itself.
void Win::areaMoved(QMouseEvent *e)
{
    if (!dragging)
        return;
    if (!(e->buttons() & Qt::LeftButton)) {
        dragging = false;   // the release went elsewhere
        return;
    }
    if (!systemMoveTried) {
        systemMoveTried = true;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            dragging = false;
            return;
        }
    }
    move(pos() + e->globalPos() - pressPosition);
    pressPosition = e->globalPos();
}

bool Win::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // On this platform the media play/pause key arrives through the MPRIS
    // service (hotKey), not as a native message.
    return QFrame::nativeEvent(eventType, message, result);
}

void Win::hotKey(int mode)
{
    if (playPause(mode))
        activateWindow();
}

void Win::seekBy(int seconds, int flags)
{
    if (!engine)   // input while the window is still being built
        return;
    engine->Seek(lastSecond + seconds, flags);
}

// ---------------------------------------------------------------- session

void Win::openItem(WContent *row)
{
    session->openItem(row);
}

void Win::stopSession(bool keepView, bool wait)
{
    session->stopSession(keepView, wait);
}

bool Win::playPause(int mode)
{
    // The event loop runs once while the window is built: an activation or a
    // key then finds no engine yet.
    if (!engine)
        return false;
    return session->playPause(mode);
}

void Win::addToDownloadList(WMedia *row)
{
    session->addToDownloadList(row);
}

void Win::deleteMediaFiles(WMedia *row)
{
    session->deleteMediaFiles(row);
}

void Win::examFinished(WExam *exam, const QByteArray &report)
{
    session->examFinished(exam, report);
}

// ---------------------------------------------------------------- course service

void Win::openCourse(const QByteArray &lid, const QByteArray &cid)
{
    courseService->openCourse(lid, cid);
}

void Win::closeCourse(int code, int number, const QString &text)
{
    courseService->closeCourse(code, number, text);
}

void Win::finishOpening(int code, int number, const QString &text)
{
    courseService->finishOpening(code, number, text);
}

void Win::queueReport(int kind, const QByteArray &payload, bool storeOnly)
{
    uploadQueue->queueReport(kind, payload, storeOnly);
}

void Win::sendExamRequest(const QByteArray &payload, std::function<void(int, int)> done)
{
    courseService->sendExamRequest(payload, std::move(done));
}

void Win::fetchImage(const QString &name, std::function<void()> done)
{
    courseService->fetchImage(name, std::move(done));
}

void Win::prefetchImages(const QJsonArray &items)
{
    courseService->prefetchImages(items);
}
