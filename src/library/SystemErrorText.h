#pragma once

#include <QString>

// The system's own text of a failure (Qt's errorString(), mostly the C library's English
// words) in German for the causes an operator meets: a full disk, no permission, a read-only
// disk, a missing file or folder. Any other text is kept as it is.
QString germanSystemText(const QString &systemText);
