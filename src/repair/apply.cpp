#include "repair/apply.h"

#include <algorithm>
#include <string>

#include "diagnosis/diagnosis.h"
#include "repair/plan.h"
#include "repair/restore.h"
#include "repair/service_steps.h"
#include "servers/log_times.h"
#include "support/file_writes.h"
#include "support/machine.h"
#include "support/machine_lock.h"
#include "support/processes.h"
#include "svcctl/scm.h"

namespace {

constexpr uint32_t kEndProcessWaitMs = 10000;

// The repair's id: the local time it began, "20270115-080000", with "-2",
// "-3"… for a later repair of the same second in the bundle's journal.
Text NewRepairId(const Text& bundleRoot) {
  const WallClock clock = ReadWallClock();
  const LogTime t = LogTimeOfUtcSeconds(clock.utcSeconds + int64_t{clock.utcOffsetMinutes} * 60);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  const std::vector<JournalEntry> entries = ReadJournal(bundleRoot).value_or(std::vector<JournalEntry>());
  Text id = stamp;
  for (int n = 2; std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& e) { return e.id == id; }); ++n) {
    id = ConcatText(stamp, "-", std::to_string(n));
  }
  return id;
}

bool TouchesServices(const Repair& repair) {
  return !repair.files.empty() || !repair.stoppedServices.empty() || !repair.startTypes.empty() ||
         repair.registration.has_value();
}

// Applies the steps of one repair, recording each before it is taken and
// remembering it for the roll-back.
class Applier {
 public:
  Applier(const Bundle& bundle, const Repair& repair, const RepairProgress& progress)
      : bundle_(bundle), repair_(repair), progress_(progress), journal_(bundle.root, NewRepairId(bundle.root)) {
    done_.id = journal_.Id();
  }

  // Empty when every step was taken; else why not (the steps taken are
  // rolled back then).
  Text Apply() {
    if (CallResult begun = journal_.Begin(RepairKindName(repair_.kind), TraitsOf(repair_.server).key, repair_.title);
        !begun) {
      return ConcatText("修复记录 ", JournalPath(bundle_.root), " 写不了", ErrorWords(begun.Error()),
                        "，没有改动任何东西");
    }
    Text failure = Steps();
    if (failure.empty()) {
      journal_.End(JournalEnd::Done);
      return failure;
    }
    Say("正在还原已经做的改动…");
    const UndoOutcome undone = RestoreEntry(services_, done_, RestoreMode::RollBack, progress_);
    journal_.End(JournalEnd::RolledBack);
    return undone.done ? ConcatText(failure, "。已经做的改动都已还原。")
                       : ConcatText(failure, "。还原时又出了问题：", undone.message);
  }

  std::vector<Text> Changes() const { return changes_; }
  const Text& ServiceName() const { return service_; }

 private:
  void Say(const Text& step) {
    if (progress_) progress_(step);
  }

  Text Steps() {
    service_ = TraitsOf(repair_.server).ServiceNameIn(bundle_);
    const bool ran = !service_.empty() && services_.QueryState(service_) == static_cast<int32_t>(scm::kRunning);
    if (!service_.empty()) {
      if (CallResult noted = journal_.WasRunning(service_, ran); !noted) return JournalFailure(noted);
      done_.wasRunning.push_back({service_, ran});
    }
    if (!repair_.files.empty() && ran) {
      Say(ConcatText("正在停止服务 ", service_, "（它读这些文件）…"));
      if (StepResult stopped = StopAndWait(services_, service_); !stopped) return stopped.failure;
    }
    for (const PlannedFile& file : repair_.files) {
      if (Text failure = ReplaceFile(file); !failure.empty()) return failure;
    }
    for (const Text& other : repair_.stoppedServices) {
      if (CallResult noted = journal_.Stopped(other); !noted) return JournalFailure(noted);
      done_.stopped.push_back(other);
      Say(ConcatText("正在停止服务 ", other, "…"));
      if (StepResult stopped = StopAndWait(services_, other); !stopped) return stopped.failure;
      changes_.push_back(ConcatText("停止了服务 ", other));
    }
    for (const PlannedStartType& change : repair_.startTypes) {
      const JournalStartType record{change.service, change.from, change.to};
      if (CallResult noted = journal_.StartType(record); !noted) return JournalFailure(noted);
      done_.startTypes.push_back(record);
      if (StepResult set = SetStartTypeOf(services_, change.service, change.to); !set) return set.failure;
      changes_.push_back(ConcatText("把服务 ", change.service, " 的启动类型从“", StartTypeWords(change.from), "”改成“",
                                    StartTypeWords(change.to), "”"));
    }
    if (repair_.registration) {
      if (Text failure = Reregister(*repair_.registration); !failure.empty()) return failure;
    }
    for (const PlannedProcessEnd& process : repair_.processes) {
      if (Text failure = EndOne(process); !failure.empty()) return failure;
    }
    return Text();
  }

  Text JournalFailure(const CallResult& result) {
    return ConcatText("修复记录 ", JournalPath(bundle_.root), " 写不了", ErrorWords(result.Error()));
  }

  Text ReplaceFile(const PlannedFile& file) {
    CallResult why;
    const std::optional<Text> now = ReadWholeFile(file.path, file.before.size() + 1, &why);
    if (!now) return ConcatText(file.path, " 读不了", ErrorWords(why.Error()));
    if (*now != file.before) return ConcatText(file.path, " 在确认之后被改动过");
    JournalFile record{file.path, BackupPathFor(file.path), FingerprintOf(file.before), FingerprintOf(file.after)};
    Say(ConcatText("正在备份 ", file.path, "…"));
    CallResult saved = WriteNewFile(record.backup, file.before);
    for (int n = 2; !saved && saved.Error() == 80 && n < 100; ++n) {
      record.backup = ConcatText(BackupPathFor(file.path), "-", std::to_string(n));
      saved = WriteNewFile(record.backup, file.before);
    }
    if (!saved) return ConcatText("备份 ", record.backup, " 写不了", ErrorWords(saved.Error()));
    if (CallResult noted = journal_.File(record); !noted) {
      RemoveFile(record.backup);
      return JournalFailure(noted);
    }
    done_.files.push_back(record);
    Say(ConcatText("正在改写 ", file.path, "…"));
    if (CallResult replaced = ReplaceFileContents(file.path, file.after); !replaced) {
      return ConcatText(file.path, " 改不了", ErrorWords(replaced.Error()));
    }
    changes_.push_back(ConcatText("改写了 ", file.path, "（", std::to_string(file.lines.size()), " 行；原文件备份为 ",
                                  LastPathPart(record.backup), "）"));
    return Text();
  }

  Text BackupPathFor(const Text& path) const { return ConcatText(path, ".", journal_.Id(), ".bak"); }

  Text Reregister(const PlannedRegistration& planned) {
    const JournalRegistration record{planned.service, planned.oldBinaryPath, planned.oldStartType,
                                     planned.oldDisplayName};
    if (CallResult noted = journal_.Registration(record); !noted) return JournalFailure(noted);
    done_.registrations.push_back(record);
    Say(ConcatText("正在删除原来的服务 ", planned.service, "…"));
    if (StepResult deleted = DeleteAndWait(services_, planned.service); !deleted) return deleted.failure;
    Say(ConcatText("正在用 ", planned.installerCommandLine, " 重新注册…"));
    if (StepResult registered = RegisterWithInstaller(services_, planned.service, planned.installerCommandLine);
        !registered) {
      return registered.failure;
    }
    changes_.push_back(ConcatText("重新注册了服务 ", planned.service, "（原来的程序：", planned.oldBinaryPath, "）"));
    return Text();
  }

  Text EndOne(const PlannedProcessEnd& process) {
    const std::vector<RunningProcess> running = RunningProcesses();
    const bool same = std::any_of(running.begin(), running.end(), [&](const RunningProcess& each) {
      return each.id == process.id && SameWindowsPath(each.program, process.program);
    });
    if (!same) return ConcatText("进程 ", std::to_string(process.id), " 已经不是 ", process.program, " 了");
    if (CallResult noted = journal_.Process({process.id, process.program}); !noted) return JournalFailure(noted);
    done_.processes.push_back({process.id, process.program});
    Say(ConcatText("正在结束进程 ", std::to_string(process.id), "…"));
    if (CallResult ended = EndProcess(process.id, kEndProcessWaitMs); !ended) {
      return ConcatText("进程 ", std::to_string(process.id), "（", process.program, "）结束不了",
                        ErrorWords(ended.Error()));
    }
    changes_.push_back(ConcatText("结束了进程 ", std::to_string(process.id), "（", process.program, "）"));
    return Text();
  }

  const Bundle& bundle_;
  const Repair& repair_;
  const RepairProgress& progress_;
  ServiceController services_;
  JournalWriter journal_;
  JournalEntry done_;
  std::vector<Text> changes_;
  Text service_;
};

bool NamesCause(const Findings& findings, FindingCode cause) {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const Finding& f) { return f.code == cause && f.severity != Severity::Ok; });
}

}  // namespace

RepairOutcome ApplyRepair(const Bundle& bundle, const FrontState& front, const Repair& confirmed,
                          const RepairProgress& progress) {
  RepairOutcome outcome;
  MachineLock lock(kServiceChangesLock);
  if (lock.Take(0) != MachineLock::Outcome::Taken) {
    outcome.result = RepairResult::Busy;
    outcome.message = "另一个程序（vemtra-ctl 或本窗口）正在改动服务，请等它完成后再修复。";
    return outcome;
  }
  // A file another program holds is said as such, not as a changed plan.
  for (const PlannedFile& file : confirmed.files) {
    CallResult why;
    if (!ReadWholeFile(file.path, file.before.size() + 1, &why) && why.Error() != 0) {
      outcome.result = RepairResult::Failed;
      outcome.message = ConcatText(file.path, " 读不了", ErrorWords(why.Error()), "，没有改动任何东西。");
      return outcome;
    }
  }
  if (progress) progress("正在重新检查…");
  const RepairPlan now = PlanRepairs(bundle, Diagnose(bundle, front));
  if (std::find(now.repairs.begin(), now.repairs.end(), confirmed) == now.repairs.end()) {
    outcome.result = RepairResult::PlanChanged;
    outcome.message = "情况在确认之后变了，没有改动任何东西。现在的修复方案：";
    outcome.newPlan = now;
    return outcome;
  }
  if (TouchesServices(confirmed)) {
    const CallResult rights = ServiceController().CanCreateServices();
    if (!rights && rights.Error() == 5) {
      outcome.result = RepairResult::NeedsAdministrator;
      outcome.message = "这个修复要改动服务，需要管理员权限；没有改动任何东西。";
      return outcome;
    }
  }
  Applier applier(bundle, confirmed, progress);
  const Text failure = applier.Apply();
  if (!failure.empty()) {
    outcome.result = RepairResult::Failed;
    outcome.message = failure;
    return outcome;
  }
  outcome.changes = applier.Changes();
  ServiceController services;
  const Text& service = applier.ServiceName();
  StepResult running;
  if (!service.empty() && IsRegistered(services, service)) {
    if (progress) progress(ConcatText("正在启动服务 ", service, "…"));
    running = StartAndWait(services, service);
  }
  outcome.findingsAfter = DiagnoseServer(bundle, confirmed.server, front);
  const bool fixed = running && !NamesCause(outcome.findingsAfter, confirmed.cause);
  outcome.result = fixed ? RepairResult::Done : RepairResult::NotFixed;
  outcome.message = fixed ? ConcatText("已修复：", confirmed.title, "。")
                          : ConcatText("已按计划改动（", confirmed.title, "），但", TraitsOf(confirmed.server).title,
                                       "还是没有运行起来",
                                       running ? Text() : ConcatText("：", running.failure),
                                       "。可以用“撤销上次修复”还原。");
  return outcome;
}

std::optional<JournalEntry> LastUndoableRepair(const Bundle& bundle) {
  const std::optional<std::vector<JournalEntry>> entries = ReadJournal(bundle.root);
  if (!entries) return std::nullopt;
  for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
    if (entry->end == JournalEnd::Done) return *entry;
    if (entry->end == JournalEnd::Open) return std::nullopt;  // an unfinished one comes first
  }
  return std::nullopt;
}

std::optional<JournalEntry> UnfinishedRepair(const Bundle& bundle) {
  const std::optional<std::vector<JournalEntry>> entries = ReadJournal(bundle.root);
  if (!entries || entries->empty() || entries->back().end != JournalEnd::Open) return std::nullopt;
  return entries->back();
}

UndoOutcome UndoLastRepair(const Bundle& bundle, const RepairProgress& progress) {
  MachineLock lock(kServiceChangesLock);
  if (lock.Take(0) != MachineLock::Outcome::Taken) return {false, true, "另一个程序正在改动服务，请稍后再撤销。"};
  const std::optional<JournalEntry> entry = LastUndoableRepair(bundle);
  if (!entry) return {false, false, "没有可以撤销的修复。"};
  ServiceController services;
  UndoOutcome outcome = RestoreEntry(services, *entry, RestoreMode::Undo, progress);
  if (outcome.done) JournalWriter(bundle.root, entry->id).End(JournalEnd::Undone);
  return outcome;
}

UndoOutcome RollBackUnfinished(const Bundle& bundle, const RepairProgress& progress) {
  MachineLock lock(kServiceChangesLock);
  if (lock.Take(0) != MachineLock::Outcome::Taken) return {false, true, "另一个程序正在改动服务，请稍后再试。"};
  const std::optional<JournalEntry> entry = UnfinishedRepair(bundle);
  if (!entry) return {false, false, "没有中断的修复。"};
  ServiceController services;
  UndoOutcome outcome = RestoreEntry(services, *entry, RestoreMode::RollBack, progress);
  if (outcome.done) {
    JournalWriter(bundle.root, entry->id).End(JournalEnd::RolledBack);
  } else {
    outcome.message = ConcatText(outcome.message, "\r\n上次的修复仍记为没有做完：解决上面的问题后，可以再把它做完或还原。");
  }
  return outcome;
}

RepairOutcome FinishUnfinished(const Bundle& bundle, const FrontState& front, const RepairProgress& progress) {
  const std::optional<JournalEntry> entry = UnfinishedRepair(bundle);
  RepairOutcome outcome;
  if (!entry) {
    outcome.message = "没有中断的修复。";
    return outcome;
  }
  const UndoOutcome rolledBack = RollBackUnfinished(bundle, progress);
  if (!rolledBack.done) {
    outcome.result = rolledBack.busy ? RepairResult::Busy : RepairResult::Failed;
    outcome.message = rolledBack.message;
    return outcome;
  }
  const RepairPlan plan = PlanRepairs(bundle, Diagnose(bundle, front));
  for (const Repair& repair : plan.repairs) {
    if (entry->kind == RepairKindName(repair.kind) && entry->server == TraitsOf(repair.server).key) {
      return ApplyRepair(bundle, front, repair, progress);
    }
  }
  outcome.result = RepairResult::PlanChanged;
  outcome.message = "中断的修复已还原；现在的检查不再需要它。";
  outcome.newPlan = plan;
  return outcome;
}
