// The diagnosis's parts by subject, each adding its findings; diagnosis.cpp
// puts them together. Internal to src/diagnosis.
#pragma once

#include <cstdint>

#include "bundle/bundle.h"
#include "diagnosis/advice.h"
#include "diagnosis/findings.h"
#include "diagnosis/server_traits.h"
#include "diagnosis/service_facts.h"
#include "support/machine.h"

// A number as text.
Text Number(uint64_t value);

// A sentence of the system's without its full stop, to stand inside another.
Text WithoutFinalStop(Text sentence);

// Rights and bundle (bundle_findings.cpp).
Finding RightsFinding(const FrontState& front);
void AddBundleFindings(const Bundle& bundle, const FrontState& front, Findings& findings);

// A registered service: its program, start type, deletion mark and state
// (service_findings.cpp).
void AddServiceFindings(const Bundle& bundle, const ServerTraits& traits, const Text& name, const ServiceFacts& facts,
                        const FrontState& front, Findings& findings);

// The port the server serves (port_findings.cpp).
void AddPortFindings(const ServerTraits& traits, const Text& name, const ServiceFacts& facts,
                     const ServiceProcesses& processes, const ListenerTable& table, Findings& findings);
