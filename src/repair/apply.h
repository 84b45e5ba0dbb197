// Applying a confirmed repair, undoing the last one, and rolling back one
// that was cut off. Every change is written to the journal
// (repair/journal.h) before it is made; files are backed up beside
// themselves ("<file>.<id>.bak") and replaced in one step; a server is
// stopped before a file it reads is written; a failed step rolls back the
// steps before it. The plan is worked out again first: when the repair is
// no longer what it was when the user confirmed it, nothing is done.
// One repair runs at a time on the machine (the lock of service changes).
// Runs its waits on the calling thread: a window calls it from a worker.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "bundle/bundle.h"
#include "diagnosis/advice.h"
#include "diagnosis/findings.h"
#include "repair/journal.h"
#include "repair/repair.h"

enum class RepairResult : uint8_t {
  Done,                // applied, and the diagnosis no longer names the cause; the server runs
  NotFixed,            // applied, but the server still does not run (undo can take it back)
  PlanChanged,         // the repair is no longer what was confirmed: nothing was changed
  Failed,              // a step failed: what had been changed was taken back
  NeedsAdministrator,  // the change needs administrator rights: nothing was changed
  Busy,                // another program is changing services: nothing was changed
};

// Told of each step before it is taken ("正在停止服务 Apache2.4…").
using RepairProgress = std::function<void(const Text& step)>;

struct RepairOutcome {
  RepairResult result = RepairResult::Failed;
  Text message;                 // what the user reads, one or more lines
  std::vector<Text> changes;    // what was changed, one line each (Done, NotFixed)
  RepairPlan newPlan;           // PlanChanged: the plan as it is now
  Findings findingsAfter;       // Done, NotFixed: the server's diagnosis afterwards
};

RepairOutcome ApplyRepair(const Bundle& bundle, const FrontState& front, const Repair& confirmed,
                          const RepairProgress& progress = {});

// The last repair that can be undone, as the journal tells it.
std::optional<JournalEntry> LastUndoableRepair(const Bundle& bundle);

// What undoing the last repair would do, one line each; empty when there
// is nothing to undo.
std::vector<Text> DescribeUndo(const JournalEntry& entry);

struct UndoOutcome {
  bool done = false;
  bool busy = false;
  Text message;
};
// Restores what the last repair changed: its files byte for byte from
// their backups, the services' start types, registrations and states as
// they were. Refuses, changing nothing, when a file was changed after the
// repair (naming it) or a backup is not what was backed up.
UndoOutcome UndoLastRepair(const Bundle& bundle, const RepairProgress& progress = {});

// A repair that was cut off (the tool ended halfway): its journal has no
// end. Nothing when there is none.
std::optional<JournalEntry> UnfinishedRepair(const Bundle& bundle);
// Rolls the unfinished repair back to the state before it (files that
// were replaced get their backups again).
UndoOutcome RollBackUnfinished(const Bundle& bundle, const RepairProgress& progress = {});
// Finishes it: rolls it back, then applies its repair as it is planned now
// (when the diagnosis still names its cause).
RepairOutcome FinishUnfinished(const Bundle& bundle, const FrontState& front, const RepairProgress& progress = {});
