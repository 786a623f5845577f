#pragma once

#include <QLabel>

// A status bar panel that never widens its window: text longer than the panel is shortened
// in the middle ("/home/otto/Werk…/O1000.nc"), so both the start and the file name of a
// path stay readable; the tooltip shows the whole text. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as the panel shows it at its present width.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
