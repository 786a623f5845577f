#include "selection/ExplorerFilter.h"

bool explorerListsFile(const QString &fileName, const QString &nameFilter, const QString &extensionFilter)
{
    if (!extensionFilter.isEmpty()) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : fileName.mid(dot);
        if (!extension.contains(extensionFilter, Qt::CaseSensitive))
            return false;
    }
    return nameFilter.isEmpty() || nameFilter.contains(QLatin1Char('*')) ||
           fileName.contains(nameFilter, Qt::CaseSensitive);
}

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Compares two runs of digits by their value, however long they are.
int CompareNumbers(QStringView left, QStringView right)
{
    while (left.size() > 1 && left.front() == QLatin1Char('0'))
        left = left.mid(1);
    while (right.size() > 1 && right.front() == QLatin1Char('0'))
        right = right.mid(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

bool explorerNameLess(const QString &left, const QString &right)
{
    qsizetype i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (IsDigit(left.at(i)) && IsDigit(right.at(j))) {
            qsizetype endLeft = i, endRight = j;
            while (endLeft < left.size() && IsDigit(left.at(endLeft)))
                ++endLeft;
            while (endRight < right.size() && IsDigit(right.at(endRight)))
                ++endRight;
            const int order = CompareNumbers(QStringView(left).mid(i, endLeft - i),
                                             QStringView(right).mid(j, endRight - j));
            if (order != 0)
                return order < 0;
            i = endLeft;
            j = endRight;
            continue;
        }
        const QChar a = left.at(i).toCaseFolded();
        const QChar b = right.at(j).toCaseFolded();
        if (a != b)
            return a < b;
        ++i;
        ++j;
    }
    if (i < left.size() || j < right.size())
        return j < right.size(); // the shorter name first
    return left < right;
}
