// ServiceController: the one road to Windows services. Every operation opens
// the service manager (and the service), does one job, closes what it opened
// and returns a plain value: 0, false or the empty text on failure. The
// failure's own error code travels with it, never through a shared "last
// error": an operation that is done or not returns a CallResult (false on
// failure, with the system's code of that failure); one that reads a value
// fills `why`, when the caller gives one, with the result of that reading.
//   if (CallResult started = services.Start(name); !started) Say(started.Error());
//   CallResult why;
//   if (services.QueryState(name, &why) == 0) Say(why.Error());
// The class holds no data, so copies are equivalent and nesting calls is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "support/call_result.h"
#include "support/text.h"
#include "svcctl/service_records.h"

class ServiceController {
 public:
  ServiceController() = default;
  ServiceController(const ServiceController&) = default;
  ServiceController& operator=(const ServiceController&) = default;
  virtual ~ServiceController();
  virtual std::unique_ptr<ServiceController> Clone() const;

  // State code 1..7 of the service; 0 when it cannot be read.
  virtual int32_t QueryState(const Text& name, CallResult* why = nullptr);
  virtual int32_t GetServiceType(const Text& name, CallResult* why = nullptr);
  virtual Text GetDescription(const Text& name, CallResult* why = nullptr);
  // An empty description leaves the description as it was.
  virtual CallResult SetDescription(const Text& name, const Text& description);
  virtual Text GetDisplayName(const Text& name, CallResult* why = nullptr);
  virtual Text GetKeyName(const Text& displayName, CallResult* why = nullptr);
  // Own-process and on-demand unless told otherwise; `interactive` adds the
  // interactive flag to any type. `dependencies` are names each ended by a
  // NUL (the closing empty name is added here). The description is set
  // afterwards; the result is the creation's.
  virtual CallResult Create(const Text& name, const Text& displayName, const Text& binaryPath,
                            const Text& description = Text(), bool interactive = false,
                            std::optional<int32_t> serviceType = std::nullopt,
                            std::optional<int32_t> startType = std::nullopt,
                            const Text& dependencies = Text(), const Text& account = Text(),
                            const Text& password = Text());
  virtual CallResult Delete(const Text& name);
  virtual CallResult Start(const Text& name);
  virtual CallResult Stop(const Text& name);
  virtual CallResult Pause(const Text& name);
  virtual CallResult Resume(const Text& name);
  // Whether the service opens for reading; its error says why not (see
  // IsMissingService: only some errors mean that it is not there).
  virtual CallResult Exists(const Text& name);
  // The platform's start type (2 automatic, 3 on demand, 4 disabled), unchecked.
  virtual CallResult SetStartType(const Text& name, int32_t startType);
  // 1 automatic shared, 2 automatic own process, 3 on demand, 4 disabled,
  // -1 anything else, 0 when the configuration cannot be read.
  virtual int32_t GetStartTypeCode(const Text& name, CallResult* why = nullptr);
  virtual Text GetBinaryPath(const Text& name, CallResult* why = nullptr);
  virtual CallResult SetBinaryPath(const Text& name, const Text& binaryPath);
  virtual Text GetAccountName(const Text& name, CallResult* why = nullptr);
  virtual int32_t EnumerateServices(int32_t stateFilter, std::vector<ServiceRecord>& records,
                                    CallResult* why = nullptr);
  virtual int32_t CountServices(int32_t stateFilter = 3, CallResult* why = nullptr);
  // The record of the service of exactly that key name, left alone when it
  // is not listed; `why` gets the listing's result.
  virtual void FindServiceRecord(const Text& name, int32_t stateFilter, ServiceRecordEx& record,
                                 CallResult* why = nullptr);
  virtual int32_t EnumerateServicesEx(int32_t stateFilter, std::vector<ServiceRecordEx>& records,
                                      CallResult* why = nullptr);
  virtual int32_t EnumerateDependents(const Text& name, std::vector<ServiceRecord>& records,
                                      CallResult* why = nullptr);
  // Stops each active dependent and waits for it, 30 s for the whole call.
  // Done when every one stopped; else the first failure: the service or
  // its listing refused, a dependent's stop refused (one that is no longer
  // active counts as stopped), or 1053 for one still stopping at the end.
  virtual CallResult StopDependents(const Text& name);
  virtual Text StateName(int32_t state);
  // The stop's result when it was refused, else the start's.
  virtual CallResult Restart(const Text& name);

  // Everything a diagnosis reads of one service in one look: whether the
  // manager opened, whether the service exists and could be read, its
  // configuration, status and process, and whether it is marked for
  // deletion (asked with a configuration change that changes nothing,
  // which the manager refuses only for a marked service; only where the
  // caller may change the service).
  virtual ServiceInspection Inspect(const Text& name);
  // Every service with the id of its process, in one listing (no
  // configuration is read).
  virtual ServiceProcesses ListServiceProcesses();
  // Whether the manager opens for creating services: the right that
  // installing, and every change of a service, needs.
  virtual CallResult CanCreateServices();
};

// Whether the service is registered: only the manager's word that there is
// no such service counts as none (one that cannot be asked proves nothing).
bool IsRegistered(ServiceController& services, const Text& name);
// Asks the service to stop. A refusal while the service stops anyway is no
// failure: a manager refuses a service that stopped meanwhile, and Wine
// loses the answer of a program that ends while it answers (error 6).
CallResult AskToStop(ServiceController& services, const Text& name);
// Asks the service to start; a refusal while it starts or runs anyway (it
// was started meanwhile, or the answer was lost) is no failure.
CallResult AskToStart(ServiceController& services, const Text& name);
