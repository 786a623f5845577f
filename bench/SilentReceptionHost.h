#pragma once

#include "transfer/Reception.h"
#include "transfer/ReceptionHost.h"

#include <QString>
#include <QStringView>

// A host that does nothing: the receive path alone, without port and window.
class SilentReceptionHost : public ReceptionHost
{
public:
    void showStatus(StatusPanel, const QString &) override {}
    void armReceiveCountdown(int) override {}
    void armQuietCountdown(int) override {}
    void stopTransmission() override {}
    void restartPacingCountdown(int) override {}
    void setSendEnabled(bool) override {}
    void setSendControlsEnabled(bool) override {}
    void answerRequest(const QString &) override {}
    void lockMachineChoice(bool) override {}
    void reportError(const QString &) override {}
};

// Hands a program to the receive path as the serial component would, without the port: the
// characters between control characters through the availability event, then the trigger
// (Cr, Lf, NUL, and "%" as the start character).
inline void HandToReception(Reception &reception, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != u'%' && c != QChar(0))
            continue;
        if (i > from)
            reception.charactersAvailable(text.sliced(from, i - from));
        from = i + 1;
        if (c == u'\r')
            reception.crArrived();
        else if (c == u'\n')
            reception.lfArrived();
        else if (c == u'%')
            reception.startCharArrived(c);
        else
            reception.nulArrived();
    }
}
