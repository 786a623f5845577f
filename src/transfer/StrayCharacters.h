#pragma once

#include "library/MachineProfile.h"

#include <QString>

// Characters that arrive while no reception runs and never form the start text: a machine
// whose line settings or start character do not match yet. Counted until the line is quiet;
// then the burst is judged once. When every byte fits seven data bits with a parity bit read
// as an eighth data bit (a port set to 8 data bits without parity, the machine to 7 with
// parity), the parity the machine uses is named. An XOFF from the machine while this side
// does not heed XON/XOFF is named whatever the burst's length: the machine asks for a pause
// that a send would not make.
class StrayCharacters
{
public:
    // Fewer characters than this in a burst say nothing: a stray byte is no setting at fault.
    static constexpr int MinimumBurst = 16;
    // How many bytes with the eighth bit set a burst needs before its parity is named.
    static constexpr int MinimumHighBytes = 3;

    void add(unsigned char byte);
    void clear() { *this = StrayCharacters(); }
    int count() const { return m_count; }

    // The logbook text (after the time stamp) for the burst counted; empty when it says
    // nothing (too short).
    QString report(const MachineProfile &profile) const;

private:
    int m_count = 0;
    int m_highBytes = 0;   // bytes with the eighth bit set
    int m_xoffs = 0;       // DC3 bytes
    bool m_allEven = true; // every byte has an even number of bits set
    bool m_allOdd = true;  // every byte has an odd number of bits set
};
