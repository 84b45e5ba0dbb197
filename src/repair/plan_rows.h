// The rows of the repair plan (plan.cpp holds the table): each works out
// the repair, or the next step, of one kind of finding. Internal to
// src/repair.
#pragma once

#include "repair/plan_context.h"
#include "servers/server_files.h"

// The next step that only says what to do (plan_next_steps.cpp).
NextStep AdviceStep(Server server, const Finding& finding, Text sentence);

// Files: plan_file_rows.cpp.
void PlanRelocation(PlanContext& context, Server server, const Finding& finding);
void PlanApachePortMove(PlanContext& context, Server server, const Finding& finding);
void PlanOptionCommentOut(PlanContext& context, Server server, const Finding& finding);
void PlanOptionFileEncoding(PlanContext& context, Server server, const Finding& finding);
void PlanDataFileSize(PlanContext& context, Server server, const Finding& finding);

// Services and processes: plan_service_rows.cpp.
void PlanAutomaticStart(PlanContext& context, Server server, const Finding& finding);
void PlanRegistration(PlanContext& context, Server server, const Finding& finding);
void PlanHttpServicesStop(PlanContext& context, Server server, const Finding& finding);
void PlanPortHolderStop(PlanContext& context, Server server, const Finding& finding);
// The bundle's own server program running outside its service.
void PlanOwnServerEnd(PlanContext& context, Server server, const Finding& finding);

// Next steps: plan_next_steps.cpp.
void StepOpenConfiguration(PlanContext& context, Server server, const Finding& finding);
void StepRuntimeDownload(PlanContext& context, Server server, const Finding& finding);
void StepMoveTheBundle(PlanContext& context, Server server, const Finding& finding);
void StepOtherWindows(PlanContext& context, Server server, const Finding& finding);
void StepRestoreTheData(PlanContext& context, Server server, const Finding& finding);
void StepUnpackAgain(PlanContext& context, Server server, const Finding& finding);
void StepWaitForDeletion(PlanContext& context, Server server, const Finding& finding);
