#pragma once
// Common base of the video renderers: holds the frame on show, the announced
// video size, and the widget's place in the player area. Owned by the GUI
// thread: every operation is GUI thread only; frames arrive from the Player
// thread through the queued Paint connection, ownership passing with them.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
struct AVFrame;

class MVideo
{
public:
    MVideo() = default;
    MVideo(const MVideo &) = delete;
    MVideo &operator=(const MVideo &) = delete;
    // Frees the frame held.
    virtual ~MVideo();

    // Moves the renderer and fixes its size within the player area.
    virtual void SetGeometry(QPoint position, QSize size);
    // Shows the renderer for a video of width x height (dropping the frame held),
    // or hides it when width is 0.
    virtual void Show(int width, int height);
    // Takes ownership of frame (may be null), frees the previous one, repaints.
    virtual void SetFrame(AVFrame *frame);

    // The renderer as a widget (for stacking, deleting and the device pixel ratio).
    virtual QWidget *Widget() = 0;
    // The renderer's size in device pixels: what the CPU scaler must produce.
    QSize DeviceSize();
    // The size announced by Show.
    QSize VideoSize() const { return videoSize; }
    // Frame accounting since the renderer was made: frames taken by SetFrame,
    // frames drawn at least once, and frames replaced by a newer one before
    // they were drawn (the window was busy when their Paint arrived). Every
    // frame taken is drawn, replaced, or still held undrawn.
    int Received() const { return received; }
    int Drawn() const { return drawnCount; }
    int Replaced() const { return replaced; }

    // Makes the renderer for the settings: MVideoG when gpu, MVideoC otherwise;
    // quality is the setting vquality.
    static MVideo *Create(bool gpu, int quality, QWidget *parent);
    // Where a video of size video goes in an area of size area: as large as fits
    // with the aspect ratio kept, centred; the rest stays the area's background.
    static QRect Placement(QSize video, QSize area);

protected:
    // Called by the renderers once the frame held is on the screen.
    void MarkDrawn();

    AVFrame *frame = nullptr;   // the frame on show, owned; null when none
    QSize videoSize;            // announced by Show
    bool drawn = false;         // the frame held has been drawn (MarkDrawn)
    int received = 0;           // see Received
    int drawnCount = 0;         // see Drawn
    int replaced = 0;           // see Replaced
};
