#include "platform/sim/sim_access_rights.h"

namespace sim {

uint32_t MapServiceRights(uint32_t access) {
  uint32_t rights = access & 0x0FFFFFFF;
  if (access & scm::kGenericRead) {
    rights |= kReadControl | scm::kServiceQueryConfig | scm::kServiceQueryStatus | scm::kServiceInterrogate |
              scm::kServiceEnumerateDependents;
  }
  if (access & scm::kGenericWrite) rights |= kReadControl | scm::kServiceChangeConfig;
  if (access & scm::kGenericExecute) {
    rights |= kReadControl | scm::kServiceStart | scm::kServiceStop | scm::kServicePauseContinue |
              kServiceUserDefinedControl;
  }
  if (access & kGenericAll) rights |= scm::kServiceAllAccess;
  return rights;
}

uint32_t MapManagerRights(uint32_t access) {
  uint32_t rights = (access & 0x0FFFFFFF) | scm::kManagerConnect;
  if (access & scm::kGenericRead) rights |= kReadControl | scm::kManagerEnumerateService | kManagerQueryLockStatus;
  if (access & scm::kGenericWrite) rights |= kReadControl | scm::kManagerCreateService | kManagerModifyBootConfig;
  if (access & scm::kGenericExecute) rights |= kReadControl | scm::kManagerConnect | kManagerLock;
  if (access & kGenericAll) rights |= scm::kManagerAllAccess;
  return rights;
}

}  // namespace sim
