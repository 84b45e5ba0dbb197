// The readers of the servers' files under one libFuzzer target: each reader
// registers an entry, and the first input byte picks the entry that gets
// the rest. A reader must survive any bytes: no crash, no hang, no
// sanitizer report, and whatever it promises about its results.
#pragma once

#include <cstddef>
#include <cstdint>

using FuzzEntry = void (*)(const uint8_t* data, size_t size);

// Registers an entry (from a static initialiser); returns true.
bool RegisterServerFilesFuzzEntry(const char* name, FuzzEntry entry);

// A check that failed: prints what and aborts.
[[noreturn]] void FuzzCheckFailed(const char* what);
#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) FuzzCheckFailed(#condition); \
  } while (false)
