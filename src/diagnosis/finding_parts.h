// The diagnosis's parts by subject, each adding its findings; diagnosis.cpp
// puts them together. Internal to src/diagnosis.
#pragma once

#include <cstdint>

#include "bundle/bundle.h"
#include "diagnosis/advice.h"
#include "diagnosis/findings.h"
#include "diagnosis/server_traits.h"
#include "diagnosis/server_files_view.h"
#include "support/machine.h"
#include "svcctl/service_records.h"

// Windows starts no program from a longer path (MAX_PATH less its end).
inline constexpr size_t kLongestProgramPath = 259;

// A start that failed leaves its traces for a while; the records of the
// service manager are a little later than the server's own lines and
// records: what a server wrote this long before the manager's last record
// of its service belongs to that start.
inline constexpr int64_t kStartLeadSeconds = 60;

// A number as text.
Text Number(uint64_t value);

// A sentence of the system's without its full stop, to stand inside another.
Text WithoutFinalStop(Text sentence);

// Rights and bundle (bundle_findings.cpp).
Finding RightsFinding(const FrontState& front);
void AddBundleFindings(const Bundle& bundle, const FrontState& front, Findings& findings);

// A registered service: its program, start type and deletion mark
// (service_findings.cpp).
void AddServiceFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name, const ServiceInspection& facts,
                        const FrontState& front, Findings& findings);

// The service's state (service_findings.cpp): running, pending, stopped
// cleanly, or stopped after a failed or refused start; without causes
// found, it says where to look (the error log, the event viewer).
void AddStateFinding(const ServerTraits& traits, const ServiceInspection& facts, const Text& errorLog, bool causesFound,
                     Findings& findings);

// A port the server serves (port_findings.cpp).
void AddPortFindings(const ServerTraits& traits, uint16_t port, const Text& name, const ServiceInspection& facts,
                     const ServiceProcesses& processes, const ListenerTable& table, const FrontState& front,
                     Findings& findings);

// What the server's program needs to start: its path as the manager runs
// it, the file, its machine type and its DLLs, and those of Apache's
// modules (program_findings.cpp).
void AddProgramFindings(const ServerTraits& traits, const ServerFilesView& view, const Text& binaryPath,
                        const SystemInfo& system, const FrontState& front, Findings& findings);

// What the server's configuration says (config_findings.cpp): for a
// server that does not run, what stops its start; for one that runs
// (`serverRuns`), notes about the files as they are now.
void AddConfigFindings(const Bundle& bundle, const ServerTraits& traits, const ServerFilesView& view,
                       const FrontState& front, bool serverRuns, Findings& findings);

// The causes in the server's error log since its last start
// (log_findings.cpp); `since` the last start attempt in UTC seconds, 0 when
// unknown.
void AddLogFindings(const ServerTraits& traits, const ServerFilesView& view, int64_t since, const WallClock& clock,
                    const FrontState& front, Findings& findings);

// The service manager's and the server's own records in the Windows event
// log (event_findings.cpp). Gives the time of the newest record of the
// service manager about the service (UTC seconds), 0 when there is none.
int64_t AddEventFindings(const ServerTraits& traits, const Text& name, const Text& displayName, const WallClock& clock,
                         Findings& findings);


// The address on another port: "http://localhost:8080/…".
Text AddressOnPort(const Text& address, uint16_t port);
// The Listen whose port phpMyAdmin's address moves to: the first, where
// none listens on port 80; none where one does or none is configured.
const ApacheListen* ListenInsteadOf80(const ApacheConfig& config);

// How much of a configuration's or an output's line a message quotes.
inline constexpr size_t kLongestQuotedLine = 240;

// "C:…" cut to about `bytes` bytes at a character's end.
Text Shortened(const Text& text, size_t bytes);
