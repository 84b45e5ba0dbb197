// The window as a front of the diagnosis: its words, made of the captions
// of its description, and which of its ways can be clicked now.
#pragma once

#include "diagnosis/advice.h"
#include "ui/control_model.h"

// Built once from the window template's captions.
const FrontWording& MainWindowWording();

// The window's state as a front: its buttons and boxes that can be clicked
// now, and Apache's own check only where a failed start has no other
// explanation (the tooltips are worked out while the mouse rests).
FrontState MainWindowFront(const ui::ControlModel& window);
