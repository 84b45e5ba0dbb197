#include <iterator>

#include "repair/repair.h"

namespace {

// By RepairKind: the stable name scripts and the journal read.
constexpr const char* kKindNames[] = {
    "relocate-bundle", "stop-http-services", "stop-other-service", "end-process",          "move-apache-port",
    "reregister",      "set-automatic",      "comment-out-option", "reencode-option-file", "set-data-file-size",
};
static_assert(std::size(kKindNames) == static_cast<size_t>(RepairKind::SetDataFileSize) + 1);

}  // namespace

const char* RepairKindName(RepairKind kind) { return kKindNames[static_cast<size_t>(kind)]; }
