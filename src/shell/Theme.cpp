/*
 * Holds the look shared by the whole application: the text of one Qt style sheet and the measure
 * by which long titles are cut. styleSheet() joins a table of selectors and declarations into a
 * string and keeps no state; Startup hands that string to the application after registering the
 * fonts. elide() works on the shared TITLE_METRICS, which buildTitleMetrics() fills on first need
 * and does not build again. The first elide() must therefore come after the application object
 * exists and its fonts are registered.
 */
#include "shell/Theme.h"

#include <QFont>
#include <cmath>

// Each entry serves three times: as a row of the language dialog, as the value stored in plang,
// and as the name of the translation file, so "Kurdi" loads ":/qm/Kurdi.qm". Renaming one means
// renaming its file, and a stored plang would still hold the old name. Startup::chooseLanguage()
// falls back to row 1, so "English" has to stay second.
const QStringList LANGUAGES = {"Arabic", "English", "Farsi", "Kurdi"};
// Null until the first title is measured. It is a pointer because QFontMetrics needs the
// application object, which does not exist yet when globals are initialised.
QFontMetrics *TITLE_METRICS = nullptr;

// The order of the table is part of the result: where two selectors weigh the same, the later rule
// wins. A QTextBrowser is also a QTextEdit, so both rules match it, and only because its own comes
// later does it get a white background and no border; the same holds for the two ":focus" rules.
// The colour names stand between string literals and are joined to them at compile time, so they
// must remain macros for literals.
QString Theme::styleSheet()
{
    // Rules in their fixed order; declarations kept as written, quirks included.
    static const char *const rules[][2] = {
        {"Win", "background: #000; border: 0px"},
        {"WSide", "background: " COLOR_SIDE},
        {"#SHead", "background: " COLOR_ACCENT},
        {"#SHead QLabel", "color: #FFF; font-size: 17px; font-weight:bold"},
        {"QToolTip", "font-family: kvfont; font-size: 12px; background: #222; color: #FFF; padding: 2px"},
        {"QLabel, QPushButton, QCheckBox, QRadioButton",
         "color: " COLOR_GREY "; font-family: kvfont; font-size: 14px; padding: 0; border: none; outline: none; margin: 0"},
        {"QCheckBox::indicator",
         "border: 2px solid " COLOR_GREY "; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: 2px"},
        {"QCheckBox::indicator:checked", "background-color: " COLOR_ACCENT},
        {"QGroupBox", "border: 0; padding: 0; margin: 0"},
        {"QRadioButton::indicator",
         "border: 2px solid " COLOR_GREY "; border-radius: 7px; background-color: #FFF; width: 10px; height: 10px"},
        {"QRadioButton::indicator::checked", "background-color: " COLOR_ACCENT},
        {"QLineEdit, QTextEdit, QTimeEdit",
         "padding: 0px; font-family: kvfont; font-size: 14px; background: transparent; color: " COLOR_GREY
         "; border: 1px solid #777; border-radius: 3px;"},
        {"QTimeEdit:focus, QLineEdit:focus, QTextEdit:focus", "border: 1px solid " COLOR_ACCENT ";"},
        {"QTimeEdit::up-arrow", "image: url(:/img/arw_up.png)"},
        {"QTimeEdit::down-arrow", "image: url(:/img/arw_down.png)"},
        {"#search QLineEdit",
         "border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px"},
        {"#search QLineEdit::focus",
         "border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; border-radius: 0;"},
        {"QComboBox", "font-size: 14px; padding: 4px; border: 1px solid #999; background: #FFF; color: #444"},
        {"QComboBox:disabled", "background: #CCC; color: #777"},
        {"QComboBox::drop-down", "width: 28px; height: 28px; border: 0"},
        {"QComboBox::down-arrow", "image: url(:/img/arrow_b.svg); width: 12px; height: 12px"},
        {"QComboBox QAbstractItemView",
         "selection-background-color: " COLOR_ACCENT "; selection-color: #FFF; border: 1px solid #999; background: #FFF; color: #444"},
        {"QComboBox QAbstractItemView QScrollBar", "background: #FFF"},
        {"QComboBox QAbstractItemView QScrollBar::handle", "background: #888"},
        {"QScrollArea", "background: transparent"},
        {"QScrollArea > QWidget > QWidget", "background: transparent"},
        {"QScrollBar:horizontal", "height: 2px; margin: 0"},
        {"QScrollBar:vertical", "width: 2px; margin: 0"},
        {"QScrollBar::handle", "background: #777"},
        {"QScrollBar::add-line, QScrollBar::sub-line", "border: 0; height: 0"},
        {"QScrollBar::up-arrow, QScrollBar::down-arrow", "border: 0; width: 0; height: 0"},
        {"QScrollBar::add-page, QScrollBar::sub-page", "background: none"},
        {"QTextBrowser", "background: #FFF; color: #000; border: 0; padding-top: 10px"},
        {"QTextBrowser:focus", "border: 0"},
        {"QTextBrowser QScrollBar::handle", "background: " COLOR_ACCENT},
        {"QSlider", "height: 12px"},
        {"QSlider::groove:horizontal", "background: #777; height: 2px"},
        {"QSlider::handle",
         "width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: "
         "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 " COLOR_HANDLE_LIGHT ", stop:1 " COLOR_HANDLE_DARK ")"},
        {"QSlider::handle:hover", "width: 12px; height: 12px"},
        {"QDialog", "background-color: #222"},
        {"QDialog > #head", "padding: 7px; border-bottom: 1px solid #000; background: #222"},
        {"QDialog > #btns", "background: #000; padding-top: 1px;"},
        {"QDialog > #btns QPushButton", "color: #FFF; padding: 7px 0 10px; background: #222;"},
        {"QDialog > #btns QPushButton::disabled", "color: #AAA"},
        {"QListWidget",
         "border: none; show-decoration-selected: 0; outline: 0; font-family: kvfont; font-size: 15px; color: #FFF; background: transparent"},
        {"QListWidget:item", "border: none; outline: none; height: 35px; padding-left: 7px"},
        {"QListWidget:item:selected", "background: " COLOR_ACCENT},
        {"QMenu", "background-color: #222; padding: 1px"},
        {"QMenu QFrame", "background-color: #222"},
        {"QMenu QLabel", "color: #FFF; padding: 4px 50px 6px 5px; font-family: kvfont"},
        {"QMenu QLabel:hover", "background: " COLOR_ACCENT},
        {"QMenu::item", "color: #FFF; padding: 4px 50px 6px 5px; font-family: kvfont"},
        {"QMenu::item:selected", "background: " COLOR_ACCENT},
        {"QSizeGrip", "image: url(:/img/grip.svg); width: 16px; height: 16px"},
        {"MError", "background: rgba(0, 0, 0, 80%)"},
        {"MError #Foot", "border-radius: 5px; background: #DDD"},
        {"MError #Btns", "border-radius: 5px; background: #000"},
        {"MError QPushButton", "padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px"},
        {"MLoad", "background: rgba(0, 0, 0, 80%)"},
        {"MLoad QPushButton",
         "padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: 5px"},
        {"#Body", "background: #000"},
        {"#reset",
         "background: " COLOR_RED "; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; margin-top:15px"},
        {"#error", "color: " COLOR_RED},
        {"#main QLabel", "color: #FFF"},
        {"#sect", "border-bottom: 1px solid #777; font-size: 16px; font-weight:bold; margin-bottom: 5px; color: " COLOR_WHITE},
        {"#name", "font-size: 14px; color: " COLOR_WHITE},
        {"#time", "font-size: 11px; color: " COLOR_GREY},
        {"#desc", "font-size: 13px; color: " COLOR_GREY},
        {"#course #name", "font-size: 14px; font-weight: bold;"},
        {"#pub", "font-size: 13px; font-weight:bold; color: " COLOR_GREY},
        {"#size", "font-size: 13px; font-weight:bold; color: " COLOR_GREY},
        {"WSegment > #head > #name", "font-size: 15px; font-weight: bold"},
    };
    QString sheet;
    // Each pair becomes one line, such as "QScrollArea {background: transparent}". The braces are
    // added here, so the table must not contain them. The text is read as Latin-1, so a character
    // beyond that set would come out wrong.
    for (const auto &rule : rules)
        sheet += QString::fromLatin1(rule[0]) + " {" + QString::fromLatin1(rule[1]) + "}\n";
    return sheet;
}

// Finds the font size at which an average character is about 78 pixels wide, by measuring at a
// trial size and scaling in proportion. Measuring rather than fixing a size lets the result follow
// the font and the screen's resolution.
void Theme::buildTitleMetrics()
{
    if (TITLE_METRICS)
        return;
    QFont font("kvfont");
    // The trial size of 100 points is the same 100 that the formula below multiplies by; change
    // both together.
    font.setPointSize(100);
    const int w = QFontMetrics(font).averageCharWidth();
    // If the average width at 100 points is 64, then 78 / 64 * 100 = 121.875, and floor makes it
    // 121 points, so rounding does not push the size above the target. A width of 0 counts as 1,
    // which avoids a division by zero.
    font.setPointSize(int(std::floor(78.0 / (w > 0 ? w : 1) * 100)));
    TITLE_METRICS = new QFontMetrics(font);
}

// Text that fits within TITLE_WIDTH comes back unchanged; longer text loses its end and gets an
// ellipsis. The width is measured in the large title font, so TITLE_WIDTH is in pixels at that
// size, not at the size of the label that shows the text.
QString Theme::elide(const QString &text)
{
    if (!TITLE_METRICS)
        buildTitleMetrics();
    return TITLE_METRICS->elidedText(text, Qt::ElideRight, TITLE_WIDTH);
}
