#pragma once
// CPU video renderer: draws 32-bit RGB frames, already scaled by the video
// graph to the renderer's device size, with the raster painter. Owned by the
// GUI thread.

#include "render/MVideo.h"

#include <QWidget>

class MVideoC : public QWidget, public MVideo
{
    Q_OBJECT
public:
    // Made hidden and lowered to the bottom of parent's stacking order.
    explicit MVideoC(QWidget *parent);
    QWidget *Widget() override { return this; }

    // Whether frame can be drawn here: 32-bit RGB with whole rows in its plane.
    static bool Drawable(const AVFrame *frame);

protected:
    void paintEvent(QPaintEvent *event) override;
};
