// A portable clock for the benchmarks that run natively: milliseconds of
// the steady clock. Compiled on its own (steady_clock.cpp), since <chrono>
// does not compile with the GBK execution character set that the
// project's libraries pass on.
#pragma once

namespace bench {

double SteadyNowMs();

}  // namespace bench
