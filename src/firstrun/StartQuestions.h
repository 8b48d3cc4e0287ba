#pragma once

#include <QString>

namespace orvane {

// The questions a start asks before any window is up, in message boxes that tests answer from the queue.

// A file damaged past opening: "Repair the local copy" (true) or "Quit".
bool askRepairAtStart(const QString& question);

// A lock no panel on this computer can be seen to hold: "Open anyway" (true) or "Quit".
bool askOpenAnyway(const QString& question);

} // namespace orvane
