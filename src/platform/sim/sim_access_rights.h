// How the simulated manager maps the access a caller asks for to the
// rights it checks, the way the real manager does: generic rights expand
// to specific ones, and an ordinary user holds only reading rights.
#pragma once

#include <cstdint>

#include "svcctl/scm.h"

namespace sim {

constexpr uint32_t kReadControl = 0x20000;
constexpr uint32_t kManagerLock = 0x8;
constexpr uint32_t kManagerQueryLockStatus = 0x10;
constexpr uint32_t kManagerModifyBootConfig = 0x20;
constexpr uint32_t kServiceUserDefinedControl = 0x100;
constexpr uint32_t kGenericAll = 0x10000000;

// The specific rights of a service or of the manager that `access` stands
// for (generic rights expanded).
uint32_t MapServiceRights(uint32_t access);
uint32_t MapManagerRights(uint32_t access);

// What an ordinary user may do with the manager and with a service.
constexpr uint32_t kUserManagerRights =
    scm::kManagerConnect | scm::kManagerEnumerateService | kManagerQueryLockStatus | kReadControl;
constexpr uint32_t kUserServiceRights = kReadControl | scm::kServiceQueryConfig | scm::kServiceQueryStatus |
                                        scm::kServiceInterrogate | scm::kServiceEnumerateDependents |
                                        kServiceUserDefinedControl;

}  // namespace sim
