#include "player/WMain.h"

#include "content/BButton.h"
#include "content/WMedia.h"
#include "lessons/MError.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"

#include <QResizeEvent>
#include <cmath>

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
    // MImage (the item picture) comes here once the renderers exist.
    load = new MLoad(this);
    // MExam and MText come here with the lesson panels.
    sideButton = new BButton("side_on", tr("Toggle Sidebar"), 22, 34, 34, 0, this);
    sideButton->setStyleSheet("background: rgba(0, 0, 0, 0.4); border-radius: 3px");
    sideButton->hide();
    error = new MError(this);
    foot = new WFoot(this);
    foot->hide();
    logo->raise();
    head->raise();
    built = true;
}

void WMain::OpenCourse(const QString &pictureName, const QDir &)
{
    load->Finish();
    defaultPicture = pictureName;
    ChooseRenderer();
}

void WMain::ChooseRenderer()
{
    // Waits for the renderers MVideoC and MVideoG.
}

void WMain::OnStarted(WMedia *item, int width, int height)
{
    started = true;
    videoWidth = width;
    videoHeight = height;
    foot->SetItem(item);
    load->Finish();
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
    // Without a renderer nobody keeps the frame.
    av_frame_free(&frame);
    if (!load->isHidden())
        load->Finish();
}

void WMain::ShowLoading(double progress, const QString &message)
{
    logo->hide();
    error->hide();
    load->SetProgress(progress, message);
}

void WMain::CloseItem()
{
    started = false;
    load->Finish();
    error->hide();
    sideButton->hide();
    foot->hide();
}

void WMain::ShowLogo()
{
    CloseItem();
    logo->show();
}

void WMain::ShowPicture()
{
    CloseItem();
}

void WMain::ShowError(qint32 code, qint32 value, const QString &message)
{
    CloseItem();
    // The logo lies above the panels: a message shown while idle must not hide under it.
    if (code != 0)
        logo->hide();
    error->showCode(code, value, message);
}

void WMain::ShowExam(WExam *)
{
    CloseItem();
    sideButton->show();
    ShowControls(true);
}

void WMain::ShowText(const QString &)
{
    CloseItem();
    sideButton->show();
    ShowControls(true);
}

void WMain::ShowControls(bool active)
{
    if (!built)
        return;
    if (active) {
        idleTicks = 0;
    } else if (++idleTicks != IDLE_TICKS) {
        return;
    }
    foot->setVisible(started && idleTicks == 0);
    const bool headWanted = idleTicks == 0;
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
    const QIcon &icon = !sidebarOpen ? icons[0] : sidebarVertical ? icons[2] : icons[1];
    sideButton->setIcon(icon);
    foot->SideButton()->setIcon(icon);
}

QRect WMain::Fit(const QSize &area, int vw, int vh)
{
    const int w = area.width();
    const int h = area.height();
    if (vw <= 0 || vh <= 0)
        return QRect(0, 0, w, h);
    const int fitW = int(std::floor(double(h) * vw / vh + 0.5));
    const int fitH = int(std::floor(double(w) * vh / vw + 0.5));
    if (h < fitH)
        return QRect((w - fitW) / 2, 0, fitW, h);
    return QRect(0, (h - fitH) / 2, w, fitH);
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
    load->setGeometry(rect());
    error->setGeometry(rect());
    sideButton->move(w - SIDE_INSET, h - SIDE_INSET);
    foot->setGeometry(0, h - foot->height(), w, foot->height());
}
