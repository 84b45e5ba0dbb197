// Working out the repairs for what the diagnosis found: each kind of
// finding that has a certain, local fix is one row of a table
// (plan_rows.cpp) that turns it into a Repair, reading what it needs (the
// servers' files, the services, the processes, the listeners) and
// changing nothing; a cause without such a fix gets its one next step.
// Nothing outside the bundle's root, no data file of MySQL, and no service
// or process the finding does not name is ever part of a plan.
#pragma once

#include "bundle/bundle.h"
#include "diagnosis/findings.h"
#include "repair/repair.h"

// The repairs and next steps for the findings of a diagnosis of the
// bundle (Diagnose, or DiagnoseServer for one server), each once, in the
// order of the findings.
RepairPlan PlanRepairs(const Bundle& bundle, const Findings& findings);

// The repairs and next steps that bring back one server.
RepairPlan PlanFor(const RepairPlan& plan, Server server);
