// The repair plan in words, for the confirmation both fronts show and the
// console's JSON: what each repair changes, line by line, and each next
// step.
#pragma once

#include <vector>

#include "repair/apply.h"
#include "repair/repair.h"

// The repair's lines under its title: each file's changed lines (before →
// after), each service's stop and start type, the registration, each
// process; indented by two blanks.
std::vector<Text> RepairDetails(const Repair& repair);

// "下一步：<title>" and what it opens.
Text NextStepLine(const NextStep& step);

// The plan as JSON: {"repairs": [...], "next_steps": [...]}, and an outcome
// of applying it.
Text RepairPlanJson(const RepairPlan& plan);
Text RepairOutcomeJson(const Repair& repair, const RepairOutcome& outcome);
