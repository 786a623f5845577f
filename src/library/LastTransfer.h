#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The last transfer a machine's logbook tells of: when, which way, which program, and how it
// ended. Read from the logbook rather than from a running session, so that transfers another
// process did on the machine's line (a service serving it without a window) show as well.
struct LastTransfer
{
    enum class Direction { None, Sent, Received };
    enum class Outcome {
        Completed, // sent to the end, or received and stored
        Running,   // begun, and no line of its end yet
        Aborted,   // ended before its end: stopped, cut off, the program closed meanwhile
        Rescued,   // a reception a crash cut off, stored at the next start
    };

    Direction direction = Direction::None;
    Outcome outcome = Outcome::Completed;
    // The time of the line that ended the transfer (of its start while it runs).
    QDateTime time;
    // The file name of the program sent or stored; empty when the logbook does not name it.
    QString program;

    bool isValid() const { return direction != Direction::None; }

    // "16.12.2026 14:03:12 · empfangen · O1234.NC", with the way it ended behind when it did
    // not end as it should (" · abgebrochen"); empty when there was no transfer.
    QString text() const;

    friend bool operator==(const LastTransfer &, const LastTransfer &) = default;
};

// The last transfer in `lines` (a logbook's lines, oldest first, without line ends). The
// first line may be the cut-off end of a longer one; lines that are no logbook lines are
// passed over. `complete` (when given) is false when the result may depend on lines before
// the first: no transfer was found, or the end of a send was found without its start.
LastTransfer lastTransferInLogbook(const QStringList &lines, bool *complete = nullptr);
