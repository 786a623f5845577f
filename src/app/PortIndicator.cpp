/*
 * Renders the serial line's state as a rich-text label. showLine builds a coloured mark, the port
 * and device, and the state text from SerialProblem. It gives the tooltip and the accessible
 * description one shared explanation. The constructor shows an unnumbered Closed port, so the
 * label and state() agree from the start. minimumSizeHint caps the width at that of a sample text.
 */
#include "app/PortIndicator.h"

namespace {

// Each listed state gets its own colour; any state not listed falls to the default colour.
QString MarkColour(LineState state)
{
    switch (state) {
    case LineState::Open:
        return QStringLiteral("#1a9a1a");
    case LineState::Closed:
        return QStringLiteral("#808080");
    case LineState::Service:
        return QStringLiteral("#1a5ad0"); // served, only not by this window
    default:
        return QStringLiteral("#d01010");
    }
}

} // namespace

PortIndicator::PortIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PortIndicator"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::RichText);
    showLine(0, QString(), LineState::Closed, QString());
}

QSize PortIndicator::minimumSizeHint() const
{
    const QSize text = QLabel::minimumSizeHint();
    // Takes the smaller of the label's own width hint and a fixed sample's width. A short text
    // keeps its natural width, while a long device name lets the panel shrink to about the
    // sample's width; the height is the label's.
    return {std::min(text.width(), fontMetrics().horizontalAdvance(QStringLiteral("● COM99: geschlossen"))),
            text.height()};
}

void PortIndicator::showLine(int comNumber, const QString &device, LineState state, const QString &message)
{
    m_state = state;
    // A number of 0 or below means no port is known: 3 gives "COM3", 0 gives "COM?".
    const QString port = comNumber > 0 ? QStringLiteral("COM%1").arg(comNumber) : QStringLiteral("COM?");
    const QString where = device.isEmpty() ? port : QStringLiteral("%1 %2").arg(port, device);
    // The place is HTML-escaped because the label renders rich text, so a device name with "<" or
    // "&" shows literally.
    setText(QStringLiteral("<span style=\"color:%1\">&#9679;</span> %2: %3")
                .arg(MarkColour(state), where.toHtmlEscaped(), SerialProblem::stateText(state)));
    // A caller's message always wins; only an empty one gets the generated sentence, whose wording
    // differs for Open.
    QString tip = message;
    if (tip.isEmpty()) {
        const QString named = device.isEmpty() ? port : QStringLiteral("%1 (%2)").arg(port, device);
        tip = state == LineState::Open
                  ? QStringLiteral("Schnittstelle %1 ist offen: Senden und Empfangen sind bereit.").arg(named)
                  : QStringLiteral("Schnittstelle %1 ist %2.").arg(named, SerialProblem::stateText(state));
    }
    setToolTip(tip);
    setAccessibleDescription(tip);
}
