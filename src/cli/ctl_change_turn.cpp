#include "cli/ctl_change_turn.h"

#include "support/system.h"

namespace {

constexpr char kNothingChanged[] = "没有改动任何服务：";

}  // namespace

bool ChangeTurn::Take(Io& io, bool noWait) {
  MachineLock::Outcome outcome = lock_.Take(0);
  if (outcome == MachineLock::Outcome::Busy) {
    if (noWait) {
      Fail(io, Text(kNothingChanged) + "另一个 vemtra-ctl 正在改动服务（用了 --no-wait，不等它结束）");
      return false;
    }
    io.out.Line("另一个 vemtra-ctl 正在改动服务，等它结束…");
    io.out.Flush();
    outcome = lock_.Take(-1);
    if (outcome == MachineLock::Outcome::Taken) io.out.Line("另一个 vemtra-ctl 已结束，继续。");
  }
  if (outcome == MachineLock::Outcome::Busy) {
    Fail(io, Text(kNothingChanged) + "另一个 vemtra-ctl 一直没有结束");
    return false;
  }
  if (outcome == MachineLock::Outcome::Failed) {
    Fail(io, WithErrorCode(Text(kNothingChanged) + "无法确认有没有另一个 vemtra-ctl 正在改动服务", lock_.Error()));
    return false;
  }
  // Where the system refuses, a killed run may leave an installer running;
  // the run itself goes on as before.
  TieStartedProgramsToThisProcess();
  return true;
}
