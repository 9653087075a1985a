#pragma once
// Shared look: palette, languages, the application style sheet and the title
// metrics. GUI thread only.

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#define COLOR_ACCENT "#966834"
#define COLOR_SIDE "#1d0f00"
#define COLOR_WHITE "#FFF"
#define COLOR_GREY "#999"
#define COLOR_RED "#c30009"
#define COLOR_HANDLE_LIGHT "#e5ddd7"
#define COLOR_HANDLE_DARK "#a47f5f"
#define COLOR_SAND "#dab48a"
#define COLOR_DARK "#222"
#define COLOR_LINK "#FF0"

// Interface languages, in list order; each also names its translation ":/qm/<name>".
extern const QStringList LANGUAGES;

// Shared metrics for eliding names and titles to TITLE_WIDTH pixels; built once
// by the main window (buildTitleMetrics) and kept for the run.
extern QFontMetrics *TITLE_METRICS;
constexpr int TITLE_WIDTH = 2300;

class Theme
{
public:
    // The application style sheet, composed from the palette.
    static QString styleSheet();
    // Builds TITLE_METRICS: kvfont sized so that the average character is 78 px wide.
    static void buildTitleMetrics();
    // Shortens a title with a trailing ellipsis to TITLE_WIDTH of TITLE_METRICS.
    static QString elide(const QString &text);
};
