#pragma once

#include <QDateTime>
#include <QString>

// The file name of a received program, built from the NC name and the program name found in
// it by the naming scheme `SaveName` ("PRG", "CNC", "PRG CNC", "CNC PRG"); with `timeFlag`,
// with both names empty or with another scheme it is "%" + NC name + " " + time stamp.
// Characters that a file name cannot hold (" * / : < > ? \ | and control characters) become
// blanks, so the name never reaches into another folder. A name that no file system takes
// (empty, dots and blanks only, too long) falls back to the time-stamp form.
QString buildReceivedName(const QString &ncName, const QString &programName, const QString &scheme,
                          bool timeFlag, const QDateTime &now = QDateTime::currentDateTime());
