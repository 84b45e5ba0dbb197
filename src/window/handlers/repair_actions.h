// The repairs the shortcut menus offer, each after a confirmation: a
// repair, undoing the last one, rolling back one that was cut off, and the
// next step of a cause without a repair. What changes files and services
// runs off the window's thread (ui/background_work.h); its outcome is said
// in a message box when it is done.
#pragma once

#include "repair/journal.h"
#include "repair/repair.h"
#include "window/handler_context.h"

// Asks with the repair's lines, then applies it.
void ConfirmRepair(MainWindowContext& context, const Repair& repair);

// Asks with what will be restored, then undoes the last repair.
void ConfirmUndo(MainWindowContext& context, const JournalEntry& last);

// Opens the file or the page of the step.
void OpenNextStep(const NextStep& step);

// When the window opens on a bundle with a repair cut off halfway: asks
// whether to finish it as planned now, else whether to roll it back, and
// does that off the window's thread.
void OfferToSettleUnfinished(MainWindowContext& context);
