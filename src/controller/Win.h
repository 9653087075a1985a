#pragma once
// The main window and controller: the frameless top-level window holding the
// player area and the side panel, the owner of the media engine, the network
// manager and the course state. GUI thread only.

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <functional>

#include "controller/Service.h"

class QGridLayout;
class QSizeGrip;
class QTimer;
class Engine;
class EngineLoader;
class WContent;
class WExam;
class WMain;
class WMedia;
class WSide;
class Service;
class Uploads;
class Session;
class MediaKeys;
class KeepAwake;
class QKeyEvent;
class QMouseEvent;
class QCloseEvent;

class Win : public QFrame
{
    Q_OBJECT
public:
    // packageFile: a course package given on the command line, or empty.
    explicit Win(const QString &packageFile = QString());
    ~Win() override;

    // Width above which the side panel sits to the right of the player area.
    static constexpr int WIDE_MIN_WIDTH = 651;
    // Fixed width of the side panel in the wide layout.
    static constexpr int SIDE_WIDTH = 350;

    // ---- Course service (forwarded to Service) ----
    void openCourse(const QByteArray &lid, const QByteArray &cid);
    void closeCourse(int code, int number, const QString &text);
    void finishOpening(int code, int number, const QString &text);
    void sendExamRequest(const QByteArray &payload, std::function<void(int error, int wait)> done);
    void fetchImage(const QString &name, std::function<void()> done = {});
    void prefetchImages(const QJsonArray &items);

    // ---- Playback session ----
    void openItem(WContent *row);
    void stopSession(bool keepView, bool wait);
    // mode: -1 toggle, 0 pause, 1 play. Returns whether media now plays.
    bool playPause(int mode);
    // Content view's "Add to Download List".
    void addToDownloadList(WMedia *row);
    void deleteMediaFiles(WMedia *row);
    void examFinished(WExam *exam, const QByteArray &report);

    // ---- Upload queue (forwarded to Uploads) ----
    // kind -1 / -2: store a new report (and send it unless storeOnly);
    // kind >= 0: send the stored row with that id and body.
    void queueReport(int kind, const QByteArray &payload, bool storeOnly);

    // ---- Window ----
    // A later start's argument: the window comes to the front and imports the
    // package file (when one is given).
    void openPackage(const QString &file);
    void updateLayoutMode();
    void toggleSidePanel();
    // True when closing (or leaving the current item) must not happen because an
    // exam is running; then the "Exam Active." dialog has been shown.
    bool confirmCloseDuringExam();
    // Keeps the window above others (head bar pin); no move, no resize.
    void setAlwaysOnTop(bool on);
    // Makes a raster-only native window (start-up without GPU rendering) again
    // as one that can compose OpenGL, keeping its place, size and state.
    void allowOpenGL();

    QNetworkAccessManager *net() { return network; }
    // The engine; null until its module has loaded (or when it cannot be).
    Engine *decoder() const { return engine; }
    // Makes the engine when there is none yet, waiting for its module's load
    // to end. False when the module cannot be loaded: then playback is
    // unavailable and everything else works.
    bool needEngine();
    WMain *playerArea() const { return main; }
    WSide *sidePanel() const { return side; }
    Service *service() const { return courseService; }
    Uploads *uploads() const { return uploadQueue; }

    // The window's, the opened course's and the playback session's state. The
    // window is its one owner: Service reads and writes the course's fields
    // through Service::Course, Session works on these members directly.
    bool alwaysOnTop = false;
    bool dragging = false;
    bool courseOpen = false;
    bool playing = false;
    qint32 position = 0;
    qint32 stretchStart = 0;
    qint32 narrowLayout = -1;
    QString courseName;
    QPoint pressPosition;   // global pointer position at the drag's press or last move
    QDir courseFolder;
    // Made once the window shows (its bearer plug-ins load as it is made); a
    // child, so it ends after the clients that ~Win deletes first.
    QNetworkAccessManager *network = nullptr;
    QByteArray lid, cid;
    QJsonObject packageUser;
    Engine *engine = nullptr;
    WContent *currentItem = nullptr;
    WMedia *currentMedia = nullptr;
    WExam *currentExam = nullptr;
    QSizeGrip *grip = nullptr;
    QGridLayout *grid = nullptr;
    WMain *main = nullptr;
    WSide *side = nullptr;
    QList<QPair<quint16, quint16>> watchLog;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    friend class Session;   // keeps its state in the members above

    void connectEngine();
    void connectControls();
    void connectExam();
    void connectHead();
    void applyStoredControls();
    void setupNetwork();
    Service::Hooks serviceHooks();
    void connectPlatform();
    void connectSide();
    void setSidePanelVisible(bool visible);
    bool keyPressed(QKeyEvent *e);
    bool mouseReleased(QMouseEvent *e);
    void closeRequested(QCloseEvent *e);
    // The close steps: hide, stop the session (storing its report), store the
    // rate and gain, quit the event loop.
    void shutDown();
    bool areaEvent(QEvent *e);
    void areaPressed(QMouseEvent *e);
    void areaMoved(QMouseEvent *e);
    void toggleFullScreen();
    // The media key and the desktop's player controls: mode as for playPause;
    // when media then plays, the window asks for the focus.
    void hotKey(int mode);
    // Seeks from the engine's last reported second.
    void seekBy(int seconds, int flags);

    // The constructor runs the event loop once (to show the window early): a
    // close that arrives then is kept and carried out once the window is built.
    bool built = false;
    bool closeWhileBuilding = false;

    Session *session = nullptr;
    EngineLoader *engineLoader = nullptr;
    bool engineFailed = false;   // the module cannot be loaded: asked once, logged once
    Service *courseService = nullptr;
    Uploads *uploadQueue = nullptr;
    MediaKeys *mediaKeys = nullptr;
    KeepAwake *keepAwake = nullptr;
    int lastSecond = 0;   // the engine's last reported playback second
    // Hands the heap's free pages back once a new item or a new picture size
    // has settled (restarted by each change, so a drag of the window edge
    // trims once, after it).
    QTimer *heapTrim = nullptr;
    bool systemMoveTried = false;   // the current drag asked the window system once
};

// The one main window, set while it exists (screens reach the controller here).
extern Win *WIN;
