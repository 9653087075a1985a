#pragma once
// The player area: renderer or item picture, loading pane, lesson, exam and
// error panels, the idle logo and the head and foot bars laid over them.
// GUI thread only; the engine's signals reach it through queued connections.

#include <QDir>
#include <QIcon>
#include <QWidget>

struct AVFrame;
class BButton;
class MError;
class MExam;
class MImage;
class MLoad;
class MText;
class MVideo;
class WExam;
class WFoot;
class WHead;
class WLogo;
class WMedia;
class WText;

class WMain : public QWidget
{
    Q_OBJECT
public:
    explicit WMain(QWidget *parent = nullptr);

    // A course was opened: its picture name and its "data" folder.
    void OpenCourse(const QString &picture, const QDir &folder);
    // The engine started an item of that video size (0 x 0 for audio).
    void OnStarted(WMedia *item, int width, int height);
    // A decoded frame to show; ownership passes here.
    void OnPaint(AVFrame *frame);
    void ShowLoading(double progress, const QString &message);
    void CloseItem();
    void ShowLogo();
    void ShowPicture();
    void ShowError(qint32 code, qint32 value, const QString &text);
    void ShowExam(WExam *item);
    void ShowText(WText *item);
    // Activity (true) or one idle tick (false); bars hide after three idle ticks.
    void ShowControls(bool active);
    void SetSidebarOpen(bool open);
    void SetSidebarVertical(bool vertical);
    // Makes a new renderer when there is none or when vgpu, vhwd or vquality
    // changed since the current one was made; true when it made one.
    bool ChooseRenderer();
    // The video settings changed: a video on show moves to a new renderer at
    // once (its next frames come from the engine's rebuilt video graph).
    void ApplyVideoSettings();

    bool Started() const { return started; }
    WHead *Head() const { return head; }
    WFoot *Foot() const { return foot; }
    MLoad *Load() const { return load; }
    MError *Error() const { return error; }
    MExam *Exam() const { return exam; }
    MText *Text() const { return text; }
    WLogo *Logo() const { return logo; }
    BButton *SideButton() const { return sideButton; }
    MImage *Picture() const { return picture; }
    MVideo *Renderer() const { return renderer; }

signals:
    // A GPU renderer is about to be made: the window must be able to compose OpenGL.
    void NeedOpenGL();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void Relayout();
    void UpdateSideIcons();

    static constexpr int IDLE_TICKS = 3;   // idle seconds before the bars hide
    static constexpr int SIDE_INSET = 48;  // the floating side button's distance from the corner

    bool built = false;
    bool sidebarVertical = false;
    bool sidebarOpen = false;
    bool rendererGpu = false;
    bool started = false;
    bool videoShown = false;   // the started item is a video (not audio only)
    bool rendererHwd = false;
    int videoWidth = 1280;
    int videoHeight = 720;
    int rendererQuality = 0;
    int idleTicks = 0;
    QString defaultPicture;
    MVideo *renderer = nullptr;
    MLoad *load = nullptr;
    MImage *picture = nullptr;
    WHead *head = nullptr;
    WFoot *foot = nullptr;
    MError *error = nullptr;
    MText *text = nullptr;
    MExam *exam = nullptr;
    WLogo *logo = nullptr;
    BButton *sideButton = nullptr;
    QIcon icons[3];
};
