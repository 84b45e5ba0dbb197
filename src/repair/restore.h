// Putting back what a repair changed, as its journal tells it: for undo
// (refusing, changing nothing, when a file was changed since) and for the
// roll-back of a repair that failed or was cut off. Internal to src/repair.
#pragma once

#include "repair/apply.h"
#include "svcctl/service_controller.h"

enum class RestoreMode {
  Undo,      // every file must still be as the repair wrote it (or as before)
  RollBack,  // a file in neither state is left as it is, and said
};

UndoOutcome RestoreEntry(ServiceController& services, const JournalEntry& entry, RestoreMode mode,
                         const RepairProgress& progress);
