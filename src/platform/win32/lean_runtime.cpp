// The parts of the static C++ runtime that the shipped programs replace, so
// that only what they use is linked (MinGW's libstdc++; linked into each
// shipped program as an object of its own, so these definitions come first).
//
// Nothing in the programs catches an exception or starts a thread. A failed
// allocation or a failed check inside the standard library therefore ends
// the program at once, as the uncaught exception ended it before, instead
// of throwing: that keeps the exception machinery, the unwinder, winpthreads
// and the runtime's exception classes (which hold strings of both ABIs) out
// of the programs. The runtime's default terminate handler names the type
// of the exception through the demangler and printf; this one ends the
// program without naming it.
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void EndAtOnce() { std::abort(); }

// Null when the memory is not there; a request for no bytes gets one, so
// that each allocation has an address of its own.
void* Allocate(std::size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

}  // namespace

void* operator new(std::size_t size) {
  void* memory = Allocate(size);
  if (!memory) EndAtOnce();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
// The forms that give null instead of throwing (a standard algorithm's
// temporary buffer asks with them): the runtime's own catch the throwing
// form's exception, which would bring the exception machinery back.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace __gnu_cxx {
void __verbose_terminate_handler() { EndAtOnce(); }
}  // namespace __gnu_cxx

// The library's throw helpers, all of them: the runtime defines them in one
// object, which would come back whole for any one left out.
namespace std {
void __throw_bad_exception() { EndAtOnce(); }
void __throw_bad_alloc() { EndAtOnce(); }
void __throw_bad_array_new_length() { EndAtOnce(); }
void __throw_bad_cast() { EndAtOnce(); }
void __throw_bad_typeid() { EndAtOnce(); }
void __throw_logic_error(const char*) { EndAtOnce(); }
void __throw_domain_error(const char*) { EndAtOnce(); }
void __throw_invalid_argument(const char*) { EndAtOnce(); }
void __throw_length_error(const char*) { EndAtOnce(); }
void __throw_out_of_range(const char*) { EndAtOnce(); }
void __throw_out_of_range_fmt(const char*, ...) { EndAtOnce(); }
void __throw_runtime_error(const char*) { EndAtOnce(); }
void __throw_range_error(const char*) { EndAtOnce(); }
void __throw_overflow_error(const char*) { EndAtOnce(); }
void __throw_underflow_error(const char*) { EndAtOnce(); }
// An empty std::function called; defined by the runtime in an object of its own.
void __throw_bad_function_call() { EndAtOnce(); }
}  // namespace std
