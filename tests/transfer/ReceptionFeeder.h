#pragma once

#include "library/Cp1252.h"
#include "transfer/Reception.h"

#include <QByteArray>
#include <QStringList>

// Records what the receive path asks of its window, one text per call.
class RecordingReceptionHost : public ReceptionHost
{
public:
    QStringList Calls;
    QString Panels[3];

    void showStatus(StatusPanel panel, const QString &text) override { Panels[int(panel)] = text; }
    void armReceiveCountdown(int ticks) override { Calls << QStringLiteral("arm %1").arg(ticks); }
    void stopTransmission() override { Calls << QStringLiteral("stop transmission"); }
    void restartPacingCountdown(int ticks) override { Calls << QStringLiteral("pacing %1").arg(ticks); }
    void setSendEnabled(bool enabled) override { Calls << QStringLiteral("send button %1").arg(enabled); }
    void setSendControlsEnabled(bool enabled) override { Calls << QStringLiteral("lock %1").arg(enabled); }
    void answerRequest(const QString &fileName) override { Calls << QStringLiteral("prepare ") + fileName; }
    // Kept apart from Calls: whether the machine choice is locked now.
    void lockMachineChoice(bool locked) override { MachineChoiceLocked = locked; }
    bool MachineChoiceLocked = false;

    QStringList Arms() const { return Calls.filter(QStringLiteral("arm ")); }
    // The arms by lines and NULs: without the one with BreakDelay that starts each reception.
    QStringList LineArms() const { return Arms().mid(1); }
};

// Hands bytes to the receive path the way the serial component delivers them: the
// characters before a trigger character through the availability event, then the trigger.
inline void FeedReception(Reception &reception, const QByteArray &bytes, QChar startChar = u'%')
{
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            reception.charactersAvailable(pending);
        pending.clear();
    };
    for (const QChar c : Cp1252::decode(bytes)) {
        if (c == u'\r' || c == u'\n' || c == u'\0' || c.toUpper() == startChar.toUpper()) {
            flush();
            if (c == u'\r')
                reception.crArrived();
            else if (c == u'\n')
                reception.lfArrived();
            else if (c == u'\0')
                reception.nulArrived();
            else
                reception.startCharArrived(c);
        } else {
            pending.append(c);
        }
    }
    flush();
}
