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
    // Kept apart from Calls: the quiet waits after stray characters.
    void armQuietCountdown(int ticks) override { QuietArms << ticks; }
    QList<int> QuietArms;
    void stopTransmission() override { Calls << QStringLiteral("stop transmission"); }
    void restartPacingCountdown(int ticks) override { Calls << QStringLiteral("pacing %1").arg(ticks); }
    void setSendEnabled(bool enabled) override { Calls << QStringLiteral("send button %1").arg(enabled); }
    void setSendControlsEnabled(bool enabled) override { Calls << QStringLiteral("lock %1").arg(enabled); }
    void answerRequest(const QString &fileName) override { Calls << QStringLiteral("prepare ") + fileName; }
    // Kept apart from Calls: whether the machine choice is locked now.
    void lockMachineChoice(bool locked) override { MachineChoiceLocked = locked; }
    bool MachineChoiceLocked = false;
    void reportError(const QString &message) override { Errors << message; }
    QStringList Errors;

    QStringList Arms() const { return Calls.filter(QStringLiteral("arm ")); }
    // The arms by lines and NULs, from the first data or end line on: without those with
    // BreakDelay that start each reception and keep its head alive.
    QStringList LineArms() const
    {
        qsizetype firstLine = 0;
        while (firstLine < Calls.size() && !Calls.at(firstLine).startsWith(QStringLiteral("pacing ")))
            ++firstLine;
        if (firstLine == 0 || firstLine == Calls.size())
            return {};
        return Calls.mid(firstLine - 1).filter(QStringLiteral("arm "));
    }
};

// Hands bytes to the receive path the way the serial component delivers them: the
// characters before a trigger character through the availability event, then the trigger.
// The start text matches whole and in either case; its last character comes with the trigger.
inline void FeedReception(Reception &reception, const QByteArray &bytes,
                          const QString &startText = QStringLiteral("%"))
{
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            reception.charactersAvailable(pending);
        pending.clear();
    };
    const QString text = Cp1252::decode(bytes);
    qsizetype startEnd = -1; // a start text may not overlap the one before
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qsizetype from = i + 1 - startText.size();
        const bool startMatch = !startText.isEmpty() && from > startEnd &&
                                QStringView(text)
                                        .mid(qMax<qsizetype>(0, from), startText.size())
                                        .compare(startText, Qt::CaseInsensitive) == 0 &&
                                from >= 0;
        if (c == u'\r' || c == u'\n' || c == u'\0' || startMatch) {
            flush();
            if (c == u'\r')
                reception.crArrived();
            else if (c == u'\n')
                reception.lfArrived();
            else if (c == u'\0')
                reception.nulArrived();
            else {
                startEnd = i;
                reception.startCharArrived(c);
            }
        } else {
            pending.append(c);
        }
    }
    flush();
}
