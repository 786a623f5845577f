#pragma once

#include <QFrame>
#include <QString>

// A status bar panel that never widens its window and never makes the status bar lay itself
// out again: its size does not follow its text, and a new text only repaints the panel (a
// machine flooding the line changes the texts with every line). Text longer than the panel is
// shortened in the middle ("/home/otto/Werk…/O1000.nc"), so both the start and the file name
// of a path stay readable; the tooltip shows the whole text. text() is always the whole text.
class ElidedLabel : public QFrame
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as the panel shows it at its present width.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
