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

    void SetStatusPanel(int panel, const QString &text) override { Panels[panel] = text; }
    void ArmReceiveTrigger(int ticks) override { Calls << QStringLiteral("arm %1").arg(ticks); }
    void StopTransmission() override { Calls << QStringLiteral("stop transmission"); }
    void RestartPacingCountdown(int ticks) override { Calls << QStringLiteral("pacing %1").arg(ticks); }
    void SetSendButtonEnabled(bool enabled) override
    {
        Calls << QStringLiteral("send button %1").arg(enabled);
    }
    void LockSendControls(bool enabled) override { Calls << QStringLiteral("lock %1").arg(enabled); }
    void PrepareSend(const QString &fileName) override { Calls << QStringLiteral("prepare ") + fileName; }
    // Kept apart from Calls: whether the machine choice is locked now.
    void LockMachineChoice(bool locked) override { MachineChoiceLocked = locked; }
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
            reception.Available(pending);
        pending.clear();
    };
    for (const QChar c : Cp1252::Decode(bytes)) {
        if (c == u'\r' || c == u'\n' || c == u'\0' || c.toUpper() == startChar.toUpper()) {
            flush();
            if (c == u'\r')
                reception.CrArrived();
            else if (c == u'\n')
                reception.LfArrived();
            else if (c == u'\0')
                reception.NulArrived();
            else
                reception.StartCharArrived(c);
        } else {
            pending.append(c);
        }
    }
    flush();
}
