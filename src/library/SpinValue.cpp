/*
 * Turns the text of a settings spin field into a whole number within its range, and brings stored
 * values into that range for display.
 */
#include "library/SpinValue.h"

#include <algorithm>

int spinTextValue(const QString &text, SpinRange range)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    // The default NotANumber, the smallest int, is clamped up to Minimum: with range {1, 99}, an
    // emptied field gives 1.
    if (!ok)
        return std::clamp(range.NotANumber, range.Minimum, range.Maximum);
    // The text is parsed as 64 bits, so "5000000000" clamps to Maximum before the cast instead of
    // wrapping.
    return static_cast<int>(std::clamp<qlonglong>(number, range.Minimum, range.Maximum));
}

int spinShownValue(int value, SpinRange range)
{
    return std::clamp(value, range.Minimum, range.Maximum);
}
