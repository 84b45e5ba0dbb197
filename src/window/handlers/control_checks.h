// What a control of the main window checks and can repair: a check box
// its server's service and ports, the auto-start button the rights and the
// bundle, whose repairs are those of the whole diagnosis. The tooltips and
// the shortcut menus share it. Everything here but the heading runs off the
// window's thread.
#pragma once

#include <optional>

#include "bundle/bundle.h"
#include "diagnosis/advice.h"
#include "diagnosis/findings.h"
#include "diagnosis/server_traits.h"
#include "repair/repair.h"
#include "support/text.h"

// The server a check box stands for; none for the auto-start button.
using CheckedServer = std::optional<Server>;

// "Apache服务的检查结果：", the heading of the control's findings.
Text ChecksHeading(CheckedServer server);

// A stamp of everything the findings and the plan read, and of the
// window's ways the advice names.
Text ChecksStamp(const Bundle& bundle, const FrontState& front, CheckedServer server);

// The findings the control shows.
Findings CheckedFindings(const Bundle& bundle, const FrontState& front, CheckedServer server);

// The findings as lines, each problem with its decisive evidence.
Text CheckedLines(const Findings& findings);

// The repairs and next steps of the control: its server's part of the plan
// for `findings`, or the whole plan for the auto-start button.
RepairPlan ControlPlan(const Bundle& bundle, const FrontState& front, CheckedServer server, const Findings& findings);
