#include "PortReceptionWiring.h"

#include "transfer/Reception.h"

PortReceptionTriggers WirePortToReception(TComPort &port, Reception &receiver, const QString &startChar,
                                          qint64 *readCount)
{
    PortReceptionTriggers t;
    port.SetAvailThreshold(1);
    t.Nul = port.RegisterTextTrigger(QString(QChar(0)), true);
    t.Cr = port.RegisterTextTrigger(QStringLiteral("\r"), true);
    t.Lf = port.RegisterTextTrigger(QStringLiteral("\n"), true);
    t.StartChar = port.RegisterTextTrigger(startChar, true);
    t.Receive = port.RegisterTimerTrigger();
    // As the main window does: the input events through the port's direct handlers.
    const auto available = [&port, &receiver, readCount](int count) {
        const QString characters = port.ReadText(count);
        if (readCount)
            *readCount += characters.size();
        receiver.Available(characters);
    };
    const auto data = [&port, &receiver, readCount, t](TComPort::TriggerHandle handle) {
        const QChar c = port.ReadChar();
        if (readCount)
            ++*readCount;
        if (handle == t.StartChar)
            receiver.StartCharArrived(c);
        else if (handle == t.Cr)
            receiver.CrArrived();
        else if (handle == t.Lf)
            receiver.LfArrived();
        else if (handle == t.Nul)
            receiver.NulArrived();
    };
    port.SetInputHandlers(available, data);
    QObject::connect(&port, &TComPort::OnTriggerTimer, &port, [&receiver, t](TComPort::TriggerHandle handle) {
        if (handle == t.Receive)
            receiver.ReceiveTriggerFired();
    });
    return t;
}
