/*
 * Builds and runs an FFmpeg filter graph for its derived classes. They call allocate first, then
 * add and link the instances and set out to the sink, which Pull reads. A failed build step throws
 * and leaves the partial graph in place until the next allocate, release or the destructor frees
 * it.
 */
#include "media/FilterGraph.h"

#include "media/EX.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

FilterGraph::~FilterGraph()
{
    release();
}

void FilterGraph::allocate(int allocCode)
{
    release();
    graph = avfilter_graph_alloc();
    if (!graph)
        throw EX(allocCode);
}

void FilterGraph::release()
{
    // Frees every instance and nulls graph, so pointers that add returned die here too, and a
    // repeated release is harmless.
    avfilter_graph_free(&graph);
    out = nullptr;
    texts.clear();
}

AVFilterContext *FilterGraph::add(const char *filter, const char *name, const QString &args,
                                  int allocCode, int initCode, int threads)
{
    AVFilterContext *ctx = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
    if (!ctx)
        throw EX(allocCode);
    // Has to precede the initialisation, which takes the count into account.
    if (threads > 0)
        ctx->nb_threads = threads;
    const QByteArray text = args.toUtf8();
    const int err = avfilter_init_str(ctx, args.isEmpty() ? nullptr : text.constData());
    if (err < 0)
        throw EX(initCode, err);
    texts << QString::fromLatin1(name) + QLatin1Char('=') + args;
    return ctx;
}

void FilterGraph::link(AVFilterContext *from, AVFilterContext *to, unsigned pad, int code)
{
    const int err = avfilter_link(from, 0, to, pad);
    if (err < 0)
        throw EX(code, err);
}

void FilterGraph::command(const char *instance, const char *cmd, const QByteArray &value, int code)
{
    const int err = avfilter_graph_send_command(graph, instance, cmd, value.constData(), nullptr, 0, 0);
    if (err < 0)
        throw EX(code, err);
}

// Wanting more input, the end of the stream and real errors all give null alike.
AVFrame *FilterGraph::Pull()
{
    AVFrame *frame = av_frame_alloc();
    if (frame && av_buffersink_get_frame(out, frame) >= 0)
        return frame;
    av_frame_free(&frame);
    return nullptr;
}

QString FilterGraph::InitText(const char *instance) const
{
    // The equals sign keeps "vin" from matching a longer name; "vin=a=1" yields "a=1".
    const QString prefix = QString::fromLatin1(instance) + QLatin1Char('=');
    for (const QString &t : texts) {
        if (t.startsWith(prefix))
            return t.mid(prefix.size());
    }
    return QString();
}

AVRational FilterGraph::OutTimeBase() const
{
    return av_buffersink_get_time_base(out);
}

bool FilterGraph::HasInstance(const char *instance) const
{
    return graph && avfilter_graph_get_filter(graph, instance) != nullptr;
}
