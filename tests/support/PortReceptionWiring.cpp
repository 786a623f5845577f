#include "PortReceptionWiring.h"

#include "transfer/Reception.h"

PortReceptionTriggers WirePortToReception(SerialPort &port, Reception &receiver, const QString &startChar,
                                          qint64 *readCount)
{
    PortReceptionTriggers t;
    port.setAvailThreshold(1);
    t.Nul = port.registerTextTrigger(QString(QChar(0)), true);
    t.Cr = port.registerTextTrigger(QStringLiteral("\r"), true);
    t.Lf = port.registerTextTrigger(QStringLiteral("\n"), true);
    t.StartChar = port.registerTextTrigger(startChar, true);
    t.Receive = port.registerTimerTrigger();
    // As the main window does: the input events through the port's direct handlers.
    const auto available = [&port, &receiver, readCount](int count) {
        const QString characters = port.readText(count);
        if (readCount)
            *readCount += characters.size();
        receiver.charactersAvailable(characters);
    };
    const auto data = [&port, &receiver, readCount, t](SerialPort::TriggerHandle handle) {
        const QChar c = port.readChar();
        if (readCount)
            ++*readCount;
        if (handle == t.StartChar)
            receiver.startCharArrived(c);
        else if (handle == t.Cr)
            receiver.crArrived();
        else if (handle == t.Lf)
            receiver.lfArrived();
        else if (handle == t.Nul)
            receiver.nulArrived();
    };
    port.setInputHandlers(available, data);
    QObject::connect(&port, &SerialPort::timerTriggerFired, &port, [&receiver, t](SerialPort::TriggerHandle handle) {
        if (handle == t.Receive)
            receiver.receiveCountdownExpired();
    });
    return t;
}
