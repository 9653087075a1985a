/*
 * Builds a frameless, application-modal dialog from a vertical layout of head, body and button
 * row. The head stays hidden until a title is set, and the body starts as an empty widget that
 * setBody() swaps out; setMessage() uses the same path with a label. Since there is no window
 * frame to grab, event() moves the dialog with the left mouse button.
 */
#include "shell/WDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

WDialog::WDialog(QWidget *parent) : QDialog(parent, Qt::WindowFlags())
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(330, 100);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_head = new QLabel(this);
    m_head->setObjectName("head");
    m_head->hide();
    m_body = new QWidget(this);
    m_btns = new QFrame(this);
    m_btns->setObjectName("btns");
    auto *row = new QHBoxLayout(m_btns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);

    m_layout->addWidget(m_head);
    m_layout->addWidget(m_body);
    m_layout->addWidget(m_btns);

    if (parent) {
        // The parent may be a nested widget with coordinates relative to its own parent; its
        // window's geometry is in screen coordinates.
        const QRect outer = parent->window()->geometry();
        QRect mine = geometry();
        mine.moveCenter(outer.center());
        move(mine.topLeft());
    }
}

WDialog *WDialog::setTitle(const QString &title)
{
    m_head->setText(title);
    m_head->show();
    return this;
}

void WDialog::setBody(QWidget *body)
{
    // Setting the present body again must stop here, or the code below would schedule that same
    // widget for deletion.
    if (body == m_body)
        return;
    body->setParent(this);
    // The returned layout item belongs to the caller; deleting it leaves the old widget alive for
    // deleteLater().
    QLayoutItem *old = m_layout->replaceWidget(m_body, body);
    delete old;
    m_body->hide();
    m_body->deleteLater();
    m_body = body;
    m_body->show();
}

WDialog *WDialog::addButton(const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text, m_btns);
    m_btns->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The deletion is only posted, so the dialog and the captured action outlive the call to
        // action(), which starts with the dialog already closed.
        deleteLater();
        close();
        if (action)
            action();
    });
    return this;
}

WDialog *WDialog::setMessage(const QString &text, bool open)
{
    auto *label = new QLabel("<div>" + text + "</div>", this);
    setBody(label);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->setStyleSheet("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5");
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    // The message is plain reading matter: presses on it drag the dialog.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (open)
        show();
    // An open dialog has been laid out by show(), so the wrapped text's height is known here. A
    // label at its minimum of 80 gives 120.
    setFixedHeight(label->height() + 40);
    return this;
}

bool WDialog::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        m_dragging = me->button() == Qt::LeftButton;
        m_press = me->globalPos();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            auto *me = static_cast<QMouseEvent *>(e);
            // Global positions: the pointer's position relative to the dialog
            // changes as soon as the dialog moves.
            move(pos() + me->globalPos() - m_press);
            m_press = me->globalPos();
        }
        break;
    default:
        break;
    }
    return QDialog::event(e);
}
