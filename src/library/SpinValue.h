#pragma once

#include <QString>

#include <limits>

// The whole-number range of a spin field in a settings dialog.
struct SpinRange
{
    int Minimum;
    int Maximum;
    // What a text that is not a whole number stands for, when that is not the minimum.
    int NotANumber = std::numeric_limits<int>::min();
};

// The value a spin field stands for: the number in its text brought into the range, or,
// when the text is not a whole number (an emptied field, say), the range's NotANumber value
// where it has one, else its minimum.
int spinTextValue(const QString &text, SpinRange range);

// A stored value as a spin field shows it: outside its range, the nearest bound.
int spinShownValue(int value, SpinRange range);
