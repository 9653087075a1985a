/*
 * Shows a menu entry as a QLabel and filters that label's events, so that a left-button release on
 * it closes the enclosing menu and triggers the action.
 */
#include "shell/WAction.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

WAction::WAction(const QString &text, QObject *parent) : QWidgetAction(parent)
{
    setText(text);
    auto *label = new QLabel(text);
    label->installEventFilter(this);
    setDefaultWidget(label);
}

QLabel *WAction::label() const
{
    return qobject_cast<QLabel *>(defaultWidget());
}

bool WAction::eventFilter(QObject *watched, QEvent *e)
{
    // A label takes the click itself; the entry is triggered here and its menu closed.
    if (watched == defaultWidget() && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // The search starts from the label's parent at click time, because the label gets into a
        // menu only after construction. Closing first means slots run with the menu gone.
        for (QWidget *w = defaultWidget()->parentWidget(); w; w = w->parentWidget()) {
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                menu->close();
                break;
            }
        }
        trigger();
        return true;
    }
    return QWidgetAction::eventFilter(watched, e);
}
