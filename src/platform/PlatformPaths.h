#pragma once

#include <QList>
#include <QString>

// Where the program keeps its things on this system.
namespace PlatformPaths {

// Root folder of the default machine folders: ~/Werkstatt on Linux, C:\Werkstatt on Windows.
QString workshopRoot();

// The folder picker's fallback when no folder is given: "/" on Linux, "C:\" on Windows.
QString fileSystemRoot();

// The device behind a serial port number (1 = COM1). A value COMn in the group
// SOFTWARE/Wendrix/Ports of the user's settings overrides the built-in mapping.
QString serialDeviceName(int comNumber);

// The port numbers that have a device of their own in SOFTWARE/Wendrix/Ports (COMn values),
// in ascending order.
QList<int> mappedComNumbers();

} // namespace PlatformPaths
