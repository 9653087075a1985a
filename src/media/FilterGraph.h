#pragma once
// What the audio and video graphs share: the FFmpeg graph, its sink, instance
// creation and linking with their failure codes, runtime commands, and the
// initialisation texts kept for inspection. Owned by the Decoder thread.

#include <QString>
#include <QStringList>

extern "C" {
#include <libavfilter/avfilter.h>
}

class FilterGraph
{
public:
    FilterGraph() = default;
    ~FilterGraph();
    FilterGraph(const FilterGraph &) = delete;
    FilterGraph &operator=(const FilterGraph &) = delete;

    // Next filtered frame (caller owns it), or null when none is ready.
    AVFrame *Pull();
    bool Built() const { return graph != nullptr; }
    // Initialisation text of an instance ("ain", "vscale", ...), empty when absent.
    QString InitText(const char *instance) const;
    bool HasInstance(const char *instance) const;
    // Time base of the frames Pull returns (the graph must be built).
    AVRational OutTimeBase() const;

protected:
    // Frees any previous graph and allocates a new one. Throws EX(allocCode).
    void allocate(int allocCode);
    // Frees the graph and forgets the texts; the sink goes with it.
    void release();
    // Creates and initialises an instance; threads 0 keeps the graph's count.
    // Throws EX(allocCode) or EX(initCode, error).
    AVFilterContext *add(const char *filter, const char *name, const QString &args, int allocCode,
                         int initCode, int threads = 0);
    // Links output pad 0 of from to the given input pad of to. Throws EX(code, error).
    static void link(AVFilterContext *from, AVFilterContext *to, unsigned pad, int code);
    // Sends a runtime command to an instance. Throws EX(code, error).
    void command(const char *instance, const char *cmd, const QByteArray &value, int code);

    AVFilterGraph *graph = nullptr;
    AVFilterContext *out = nullptr;

private:
    QStringList texts;   // "name=args" of every instance, for inspection
};
