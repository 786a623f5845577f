#include "transfer/StrayCharacters.h"

#include <bit>

namespace {

QString ParityName(ParityKind parity)
{
    switch (parity) {
    case ParityKind::None:
        return QStringLiteral("keine Parität");
    case ParityKind::Odd:
        return QStringLiteral("Parität ungerade");
    case ParityKind::Even:
        return QStringLiteral("Parität gerade");
    case ParityKind::Mark:
        return QStringLiteral("Parität Markierung");
    case ParityKind::Space:
        return QStringLiteral("Parität Leerzeichen");
    }
    return QString();
}

} // namespace

void StrayCharacters::add(unsigned char byte)
{
    ++m_count;
    if (byte == 0x13)
        ++m_xoffs;
    if (byte & 0x80)
        ++m_highBytes;
    // Seven data bits with even parity, read as eight data bits: the eighth bit makes the
    // number of set bits even.
    if (std::popcount(unsigned(byte)) % 2 == 0)
        m_allOdd = false;
    else
        m_allEven = false;
}

QString StrayCharacters::report(const MachineProfile &profile) const
{
    const bool heedsXoff =
        profile.SWFlowOptions == SWFlowMode::Transmit || profile.SWFlowOptions == SWFlowMode::Both;
    if (m_xoffs > 0 && !heedsXoff)
        return QStringLiteral(
            " [R] Die Maschine sendet XOFF, Protokoll XON/XOFF ist aus – Schnittstelle einstellen");
    if (m_count < MinimumBurst)
        return QString();
    // Bytes with the eighth bit set show that eight bits were read; without a parity set,
    // a parity bit of the machine's is one of them.
    if (profile.Parity == ParityKind::None && m_highBytes >= MinimumHighBytes && (m_allEven || m_allOdd))
        return QStringLiteral(
                   " [R] Empfangene Zeichen passen zu 7 Datenbits, %1 (eingestellt: %2 Datenbits, %3) – "
                   "Schnittstelle einstellen")
            .arg(m_allEven ? QStringLiteral("Parität gerade") : QStringLiteral("Parität ungerade"))
            .arg(profile.Databits)
            .arg(ParityName(profile.Parity));
    return QStringLiteral(
               " [R] %1 Zeichen ohne Startzeichen empfangen – Baudrate, Parität und Startzeichen prüfen")
        .arg(m_count);
}
