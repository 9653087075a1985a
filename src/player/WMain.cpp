/*
 * Decides which of several overlapping panes is seen while an item loads, plays, fails or closes.
 * The logo, picture, error, exam and text views start with CloseItem, which clears what was on
 * show. Playback runs through OnStarted, which readies the renderer or the picture, and then
 * OnPaint, which hands over frames. The video size, started and videoShown are remembered so that
 * a renderer replaced in mid-play can be shown again.
 */
#include "player/WMain.h"

#include "content/WMedia.h"
#include "lessons/MError.h"
#include "lessons/MExam.h"
#include "lessons/MText.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "render/MImage.h"
#include "render/MVideo.h"
#include "shell/BButton.h"
#include "shell/Config.h"

#include <QResizeEvent>

extern "C" {
#include <libavutil/frame.h>
}

WMain::WMain(QWidget *parent) : QWidget(parent)
{
    setObjectName("main");
    setMinimumSize(250, 197);
    setAttribute(Qt::WA_Hover);
    icons[0] = QIcon(":/img/side.svg");
    icons[1] = QIcon(":/img/side_on.svg");
    icons[2] = QIcon(":/img/side_on_v.svg");

    // Creation order is stacking order: later children lie above earlier ones.
    logo = new WLogo(this);
    head = new WHead(this);
    picture = new MImage(this);
    load = new MLoad(this);
    exam = new MExam(this);
    text = new MText(this);
    sideButton = new BButton("side_on", tr("Toggle Sidebar"), 22, 34, 34, 0, this);
    sideButton->setStyleSheet("background: rgba(0, 0, 0, 0.4); border-radius: 3px");
    sideButton->hide();
    error = new MError(this);
    foot = new WFoot(this);
    foot->hide();
    // Lifts the logo over the panels and the foot bar, then the head over the logo, so the title
    // and window buttons stay reachable while idle.
    logo->raise();
    head->raise();
    // Until this is set, Relayout stops after the logo and head, and ShowControls does nothing.
    built = true;
}

void WMain::OpenCourse(const QString &pictureName, const QDir &folder)
{
    load->Finish();
    exam->SetFolder(folder);
    text->SetFolder(folder);
    picture->SetFolder(folder);
    defaultPicture = pictureName;
    picture->SetImage(pictureName);
    ChooseRenderer();
}

bool WMain::ChooseRenderer()
{
    const bool gpu = CONFIG ? CONFIG->vgpu : false;
    const bool hwd = CONFIG ? CONFIG->vhwd : false;
    const int quality = CONFIG ? CONFIG->vquality : 1;
    // Compared with the values the current renderer was made with. vhwd is not passed to Create,
    // yet a change of it still forces a new renderer.
    if (renderer && gpu == rendererGpu && hwd == rendererHwd && quality == rendererQuality)
        return false;
    delete renderer;
    if (gpu)
        emit NeedOpenGL();
    renderer = MVideo::Create(gpu, quality, this);
    rendererGpu = gpu;
    rendererHwd = hwd;
    rendererQuality = quality;
    // The new widget has no place yet; this fits it to the last known video size.
    Relayout();
    return true;
}

void WMain::ApplyVideoSettings()
{
    if (!renderer)
        return;   // none before the first course: it is made with the new settings
    // ChooseRenderer stands first so that the renderer is replaced even when no video is on show;
    // just the showing is then skipped. A new renderer starts hidden, hence the Show below.
    if (!ChooseRenderer() || !started || !videoShown)
        return;
    renderer->Show(videoWidth, videoHeight);
    Relayout();
}

void WMain::OnStarted(WMedia *item, int width, int height)
{
    started = true;
    videoWidth = width;
    videoHeight = height;
    foot->SetItem(item);
    load->Finish();
    picture->hide();
    // Must come before Show, or the size would go to a renderer about to be deleted.
    ChooseRenderer();   // settings changed since the last item take effect now
    videoShown = !item->audioOnly;
    if (item->audioOnly)
        picture->SetImage(item->image.isEmpty() ? defaultPicture : item->image);
    else
        renderer->Show(width, height);
    if (built) {
        idleTicks = 0;
        foot->show();
        if (head->isHidden())
            head->show();
        setCursor(Qt::ArrowCursor);
    }
    Relayout();
}

void WMain::OnPaint(AVFrame *frame)
{
    if (renderer)
        renderer->SetFrame(frame);
    else
        av_frame_free(&frame);   // nobody would keep it
    // The first frame to arrive ends the loading pane.
    if (!load->isHidden())
        load->Finish();
}

void WMain::ShowLoading(double progress, const QString &message)
{
    // The logo is stacked above the loading pane and would cover it.
    logo->hide();
    error->hide();
    load->SetProgress(progress, message);
}

void WMain::CloseItem()
{
    started = false;
    load->Finish();
    error->hide();
    exam->hide();
    text->hide();
    picture->hide();
    sideButton->hide();
    foot->hide();
    // A width of 0 hides the renderer. The logo is left as it was, so callers choose whether it
    // shows.
    if (renderer)
        renderer->Show(0, 0);
}

void WMain::ShowLogo()
{
    CloseItem();
    logo->show();
}

void WMain::ShowPicture()
{
    CloseItem();
    picture->SetImage(defaultPicture);
}

void WMain::ShowError(qint32 code, qint32 value, const QString &message)
{
    CloseItem();
    // The logo lies above the panels: a message shown while idle must not hide under it.
    if (code != 0)
        logo->hide();
    error->showCode(code, value, message);
}

void WMain::ShowExam(WExam *item)
{
    CloseItem();
    logo->hide();
    sideButton->show();
    exam->Show(item);
    // CloseItem has cleared started, so this brings back the head and the cursor but not the foot
    // bar.
    ShowControls(true);
}

void WMain::ShowText(WText *item)
{
    CloseItem();
    logo->hide();
    sideButton->show();
    text->Show(item);
    ShowControls(true);
}

void WMain::ShowControls(bool active)
{
    if (!built)
        return;
    // Without activity the count goes 1, 2, 3: the first two ticks return, the third hides the
    // bars, and from 4 on the test fails again, so hiding happens once per idle spell.
    if (active) {
        idleTicks = 0;
    } else if (++idleTicks != IDLE_TICKS) {
        return;
    }
    foot->setVisible(started && idleTicks == 0);
    const bool headWanted = idleTicks == 0;
    // The head is already as wanted, so the cursor needs no change either.
    if (head->isHidden() != headWanted)
        return;
    head->setVisible(headWanted);
    const bool fullScreen = window()->isFullScreen();
    setCursor(fullScreen && idleTicks != 0 ? Qt::BlankCursor : Qt::ArrowCursor);
}

void WMain::SetSidebarOpen(bool open)
{
    sidebarOpen = open;
    UpdateSideIcons();
}

void WMain::SetSidebarVertical(bool vertical)
{
    sidebarVertical = vertical;
    UpdateSideIcons();
}

void WMain::UpdateSideIcons()
{
    // The vertical icon matters just while the sidebar is open; closed takes precedence.
    const QIcon &icon = !sidebarOpen ? icons[0] : sidebarVertical ? icons[2] : icons[1];
    sideButton->setIcon(icon);
    foot->SideButton()->setIcon(icon);
}

void WMain::resizeEvent(QResizeEvent *)
{
    Relayout();
}

void WMain::Relayout()
{
    const int w = width();
    const int h = height();
    logo->setGeometry(rect());
    head->setGeometry(0, 0, w, head->height());
    if (!built)
        return;
    if (renderer) {
        // After an audio item the size is 0 x 0, for which Placement returns the whole area.
        const QRect place = MVideo::Placement(QSize(videoWidth, videoHeight), size());
        renderer->SetGeometry(place.topLeft(), place.size());
    }
    load->setGeometry(rect());
    exam->setGeometry(rect());
    text->setGeometry(rect());
    picture->setGeometry(rect());
    error->setGeometry(rect());
    sideButton->move(w - SIDE_INSET, h - SIDE_INSET);
    foot->setGeometry(0, h - foot->height(), w, foot->height());
}
