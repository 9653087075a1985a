#pragma once
// One exam question: its text, an optional picture and up to four options in
// shuffled cells of a two-column grid. Option 0 is the correct one.
// GUI thread only.

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QWidget>
#include <array>

class QButtonGroup;
class QGridLayout;
class QRandomGenerator;
class LImage;

class WQuestion : public QWidget
{
    Q_OBJECT
public:
    // The grid holds this many options (two rows of two).
    static constexpr int CELLS = 4;

    // number: shown before the text, from 1; folder: the course's "data" folder;
    // random: the shuffle's source (the global generator when null).
    WQuestion(int number, const QJsonObject &question, const QDir &folder, QWidget *parent = nullptr,
              QRandomGenerator *random = nullptr);

    // The cell of each option: cells[k] is the grid position of option k
    // (row cells[k] / 2, column cells[k] % 2).
    static std::array<int, CELLS> Shuffle(QRandomGenerator &random);

    // The chosen option's index in "opts", or -1 when none is chosen.
    int Chosen() const;
    void ClearChoice();

    QByteArray id;              // 12 bytes, from "_id"
    QButtonGroup *group = nullptr;   // button id = index of the option in "opts"
    QGridLayout *Grid() const { return grid; }
    LImage *Image() const { return image; }

private:
    void AddImage(const QDir &folder, const QString &name);
    void AddOptions(const QJsonArray &options, const QDir &folder, QRandomGenerator &random);

    QGridLayout *grid = nullptr;
    LImage *image = nullptr;
};
