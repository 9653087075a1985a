/*
 * Extends QSlider with a downloaded fraction that bounds user input and with chapter marks that
 * split the painted bar. Presses and drags are compared in pixels, wheel steps in slider values.
 * Setting a value from code is not limited. Painting fills the bar itself and leaves only the
 * handle to the style.
 */
#include "shell/WSlider.h"

#include "shell/SClickable.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

WSlider::WSlider(int minimum, int maximum, int value, QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto *clickable = new SClickable();
    // setStyle() does not take ownership, so the slider is made the style's parent to have it
    // deleted along.
    clickable->setParent(this);
    setStyle(clickable);
    setRange(minimum, maximum);
    setValue(value);
    // The step's new position is set but not yet applied when this arrives.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] {
        if (wheeling)
            LimitWheelStep();
    });
}

void WSlider::SetDownloaded(int seconds)
{
    // The fraction uses the maximum of this moment; after a range change it must be set again.
    // Until the first call it is 1, which leaves the whole bar reachable.
    downloaded = maximum() == 0 ? 0.0 : double(seconds) / maximum();
    update();
}

void WSlider::SetMarks(const ChapterMarks *list)
{
    marks = list;
    update();
}

QString WSlider::MarkAt(int x) const
{
    QString text = QStringLiteral(" ");
    if (!marks)
        return text;
    const int scale = maximum() == 0 ? 1 : maximum();
    for (const auto &mark : *marks) {
        // Stopping at the first mark beyond x requires marks in ascending order of start second.
        // With width 202 and maximum 100, a mark at second 50 sits at 200 * 50 / 100 = 100 and is
        // named from x = 100 on.
        if ((width() - 2) * mark.second / scale > x)
            break;
        text = mark.first;
    }
    return text;
}

bool WSlider::event(QEvent *e)
{
    if (e->type() != QEvent::ToolTip || !marks || marks->isEmpty())
        return QSlider::event(e);
    const auto *help = static_cast<QHelpEvent *>(e);
    QToolTip::showText(help->globalPos(), MarkAt(help->x()), this);
    return true;
}

int WSlider::DownloadLimit() const
{
    return int(width() * downloaded);
}

int WSlider::WheelLimit() const
{
    return int(std::floor(maximum() * downloaded));
}

void WSlider::wheelEvent(QWheelEvent *e)
{
    // The flag limits the correction to actions that come from the wheel; other slider actions
    // pass the handler untouched.
    wheeling = true;
    QSlider::wheelEvent(e);
    wheeling = false;
}

// A wheel step may go back freely but forward only up to the downloaded part
// (never below where the handle already is).
void WSlider::LimitWheelStep()
{
    // With maximum 600 and half downloaded the limit is 300: a step from 295 to 310 ends at 300,
    // and at 350 a forward step stays at 350.
    const int limit = std::max(value(), WheelLimit());
    if (sliderPosition() > limit)
        setSliderPosition(limit);
}

void WSlider::mousePressEvent(QMouseEvent *e)
{
    if (e->x() >= width() * downloaded)
        return e->ignore();
    if (hasTracking())
        return QSlider::mousePressEvent(e);
    // Without tracking even a click's jump changes the value only on release:
    // the base class sets it at once, so it is put back while the handle,
    // now down, keeps the clicked place.
    const int before = value();
    // Listeners must not see the value jump to the click and back. The blocking also swallows
    // sliderPressed, which is therefore emitted again at the end.
    const bool wasBlocked = blockSignals(true);
    QSlider::mousePressEvent(e);
    const int target = sliderPosition();
    // setValue() pulls the handle back as well, so the clicked position has to be restored after
    // it.
    setValue(before);
    setSliderPosition(target);
    blockSignals(wasBlocked);
    if (isSliderDown())
        emit sliderPressed();
}

void WSlider::mouseMoveEvent(QMouseEvent *e)
{
    if (e->x() <= width() * downloaded)
        return QSlider::mouseMoveEvent(e);
    // A drag beyond the limit is passed on as if the pointer stood at it: at width 200 and half
    // downloaded, x = 150 becomes 100.
    const QPointF local(DownloadLimit(), e->localPos().y());
    QMouseEvent limited(e->type(), local, mapToGlobal(local.toPoint()), e->button(), e->buttons(),
                        e->modifiers());
    QSlider::mouseMoveEvent(&limited);
    // Qt looks at the original event, so the copy's accepted state is carried over.
    e->setAccepted(limited.isAccepted());
}

QVector<WSlider::Span> WSlider::Spans(double pixelsPerUnit) const
{
    // The bar is cut before every mark's pixel, leaving a two-pixel gap.
    QVector<Span> spans;
    int start = 0;
    if (marks) {
        for (const auto &mark : *marks) {
            // A mark at pixel 100 ends its span at 98 and starts the next at 101. A mark at 0
            // gives the span 0 to -2, which paintEvent() skips as empty.
            const int at = int(std::lround(mark.second * pixelsPerUnit));
            spans.append({start, at - 2});
            start = at + 1;
        }
    }
    spans.append({start, width() - 1});
    return spans;
}

void WSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int top = height() / 2 - 1;
    const double pixelsPerUnit = double(width()) / std::max(maximum(), 1);
    const int downloadedEnd = int(std::lround(width() * downloaded));
    const int playedEnd = int(std::lround(value() * pixelsPerUnit));
    for (const Span &span : Spans(pixelsPerUnit)) {
        const int length = span.end - span.start + 1;
        if (length <= 0)
            continue;
        painter.fillRect(span.start, top, length, 2, trackColour);
        // Counted from the span's start: for a span from 101 to 199 and a downloaded end of 150,
        // 49 pixels are filled. It is negative when the downloaded part ends before the span.
        const int held = std::min(length, downloadedEnd - span.start);
        if (held > 0)
            painter.fillRect(span.start, top, held, 2, downloadedColour);
        const int played = std::min(length, playedEnd - span.start);
        if (played > 0)
            painter.fillRect(span.start, top, played, 2, playedColour);
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the handle is requested, since a groove from the style would cover the bars just
    // painted.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
