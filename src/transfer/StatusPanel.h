#pragma once

// The three parts of the status line a transfer reports to: the mode ("T", "R" or the
// seconds of the start countdown), what is going on, and the detail (a path, a line).
enum class StatusPanel { Mode, Activity, Detail };
