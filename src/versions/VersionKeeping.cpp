#include "versions/VersionKeeping.h"

#include "library/MachineProfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool SameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

VersionKeeping versionKeepingFor(const MachineProfile &profile, const QString &programPath,
                                 const QString &origin)
{
    VersionKeeping keeping;
    const QString folder = QFileInfo(programPath).absolutePath();
    keeping.Enabled = SameFolder(folder, profile.SourcePath) || SameFolder(folder, profile.GroupPath);
    keeping.Origin = origin;
    keeping.Days = profile.VersionDays;
    keeping.AtLeast = profile.VersionMinimum;
    return keeping;
}
