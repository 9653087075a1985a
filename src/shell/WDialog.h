#pragma once
// The frameless application dialog: a title line, a body and a row of buttons
// that each close the dialog and then run their action. GUI thread only.

#include <QDialog>
#include <QPoint>
#include <functional>

class QFrame;
class QLabel;
class QVBoxLayout;

class WDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WDialog(QWidget *parent = nullptr);

    WDialog *setTitle(const QString &title);
    void setBody(QWidget *body);
    WDialog *addButton(const QString &text, std::function<void()> action = {});
    WDialog *setMessage(const QString &text, bool open = false);

    QWidget *body() const { return m_body; }
    QLabel *head() const { return m_head; }
    QFrame *buttons() const { return m_btns; }

protected:
    bool event(QEvent *e) override;

private:
    QVBoxLayout *m_layout;
    QLabel *m_head;
    QWidget *m_body;
    QFrame *m_btns;
    bool m_dragging = false;
    QPoint m_press;   // global pointer position at the last press or move
};
