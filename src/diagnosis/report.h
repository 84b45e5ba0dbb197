// The findings as people read them (the window's tooltips, the console
// program's doctor) and as scripts read them (JSON, ASCII only: every other
// character escaped, so no code page stands between it and its reader).
#pragma once

#include "diagnosis/findings.h"
#include "bundle/bundle.h"

// "正常", "注意" or "问题".
Text SeverityLabel(Severity severity);
// "权限", "Vemtra目录", "Apache", "MySQL", "Apache的端口", "MySQL的端口".
Text SubjectLabel(Subject subject);
// The Chinese label of a kind of evidence.
Text EvidenceLabel(EvidenceKey key);

// How the bundle root was found, e.g. "自动找到，第 1 个候选位置"; empty
// without a root.
Text RootOriginText(const Bundle& bundle);

// One line per finding: "[问题] <message>", lines ended by "\n"; with
// evidence, each piece follows on a line of its own, indented.
Text FindingLines(const Findings& findings, bool withEvidence);

// The same with only what decides a problem: for each problem at most
// `piecesEach` of its quoted lines (of a log, a configuration, the event
// log, a check) or the missing DLL, as a tooltip has room for.
Text FindingLinesWithDecisiveEvidence(const Findings& findings, size_t piecesEach);

// The bundle and the findings as one JSON object.
Text FindingsJson(const Bundle& bundle, const Findings& findings);

// A JSON string of the text (ASCII as it is, everything else as \uXXXX),
// and a member "key": "value".
Text JsonString(const Text& text);
Text JsonMember(const char* key, const Text& value);
