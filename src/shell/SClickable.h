#pragma once
// Slider style over the application style: a left click moves the handle
// straight to the clicked place. GUI thread only.

#include <QProxyStyle>

class SClickable : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
