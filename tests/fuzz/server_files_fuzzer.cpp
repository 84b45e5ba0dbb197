// libFuzzer target over the readers of the servers' files (see
// server_files_fuzz.h).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "server_files_fuzz.h"

namespace {

struct Entry {
  const char* name;
  FuzzEntry run;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

bool RegisterServerFilesFuzzEntry(const char* name, FuzzEntry entry) {
  Entries().push_back({name, entry});
  return true;
}

void FuzzCheckFailed(const char* what) {
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || Entries().empty()) return 0;
  const Entry& entry = Entries()[data[0] % Entries().size()];
  entry.run(data + 1, size - 1);
  return 0;
}
