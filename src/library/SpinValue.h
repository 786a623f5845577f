#pragma once

#include <QString>

// The whole-number range of a spin field in a settings dialog.
struct SpinRange
{
    int Minimum;
    int Maximum;
};

// The value a spin field stands for: the number in its text brought into the range, or the
// range's minimum when the text is not a whole number (an emptied field, say).
int spinTextValue(const QString &text, SpinRange range);

// A stored value as a spin field shows it: outside its range, the nearest bound.
int spinShownValue(int value, SpinRange range);
