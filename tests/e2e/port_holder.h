// Another program on the machine that holds a server's port (the fixture's
// vemtra-hold-port.exe), for as long as the holder lives.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/win32/kernel_handle.h"

namespace e2e {

class PortHolder {
 public:
  explicit PortHolder(uint16_t port);
  ~PortHolder() { Release(); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  // The port is held (the holding program listens on it).
  bool Ok() const { return ok_; }
  // Ends the holding program; the port is free afterwards.
  void Release();

 private:
  win32::KernelHandle process_;
  bool ok_ = false;
};

}  // namespace e2e
