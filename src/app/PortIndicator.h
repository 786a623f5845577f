#pragma once

#include "transfer/SerialProblem.h"

#include <QLabel>

// The serial line at a glance: the current machine's port, its device and the line's state
// ("offen", "getrennt", "keine Berechtigung", "belegt", ...) with a coloured mark; the
// tooltip says in full what is wrong and what to do.
class PortIndicator : public QLabel
{
    Q_OBJECT
public:
    explicit PortIndicator(QWidget *parent = nullptr);

    // Shows the line of port COM<comNumber> on `device`; `message` becomes the tooltip (a
    // plain description of the state when empty).
    void showLine(int comNumber, const QString &device, LineState state, const QString &message);

    LineState state() const { return m_state; }

    // A long device name never widens the window: the panel may become narrower than its
    // text (the tooltip says it in full).
    QSize minimumSizeHint() const override;

private:
    LineState m_state = LineState::Closed;
};
