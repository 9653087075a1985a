#pragma once
// One row of the download list, one per download entry: delete button, name,
// percentage, spinner and error icon. Holds the entry's fields. GUI thread only.

#include <QByteArray>
#include <QString>
#include <QWidget>

class BButton;
class QHBoxLayout;
class QLabel;
class SDownloads;
class WLoad;

class WDownload : public QWidget
{
    Q_OBJECT
public:
    WDownload(SDownloads *screen, int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid,
              int low, qint64 size, const QString &name);

    // The name label elides to this width.
    static constexpr int NAME_WIDTH = 200;

    int id;                // the entry's downloads row id
    qint64 size;           // expected file length
    int low;               // low-complexity variant flag
    int error = 0;         // 0 fresh, -1 interrupted, > 0 failed with that result code
    QByteArray lid, cid, mid;
    QString name;
    QLabel *percentage;    // progress text, empty at first
    QLabel *errorIcon = nullptr;   // created on the first positive result code
    WLoad *spinner = nullptr;      // created the first time the row is busy
    QHBoxLayout *rowLayout;
    SDownloads *screen;
    BButton *deleteButton;
    QLabel *nameLabel;

    void showProgress(const QString &text);
    void showBusy();
    void showError(int code, int argument);
    // Back to fresh: error state 0, icon hidden.
    void clearError();

private:
    void makeSpinner();
    // A stopped spinner keeps its place, so that the percentages stay in one
    // column, except where the error icon takes it.
    void keepSpinnerPlace(bool keep);
};
