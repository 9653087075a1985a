#pragma once
// A menu entry shown as a plain label with the entry text. GUI thread only.

#include <QWidgetAction>

class QLabel;

class WAction : public QWidgetAction
{
    Q_OBJECT
public:
    WAction(const QString &text, QObject *parent);

    QLabel *label() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};
