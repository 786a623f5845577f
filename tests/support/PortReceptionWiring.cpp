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
    QObject::connect(&port, &TComPort::OnTriggerAvail, &port, [&port, &receiver, readCount](int count) {
        const QString characters = port.ReadText(count);
        if (readCount)
            *readCount += characters.size();
        receiver.Available(characters);
    });
    QObject::connect(&port, &TComPort::OnTriggerData, &port,
                     [&port, &receiver, readCount, t](TComPort::TriggerHandle handle) {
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
                     });
    QObject::connect(&port, &TComPort::OnTriggerTimer, &port, [&receiver, t](TComPort::TriggerHandle handle) {
        if (handle == t.Receive)
            receiver.ReceiveTriggerFired();
    });
    return t;
}
