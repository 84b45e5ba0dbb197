#include "repair/restore.h"

#include <string>

#include "repair/service_steps.h"
#include "support/file_writes.h"
#include "svcctl/scm.h"

namespace {

// Files larger than this were never rewritten by a repair.
constexpr size_t kMaxRestoredBytes = 64u << 20;

enum class FileState { AsBefore, AsRepaired, Changed };

struct FileToRestore {
  const JournalFile* record;
  FileState state;
  Text backupBytes;
};

}  // namespace

UndoOutcome RestoreEntry(ServiceController& services, const JournalEntry& entry, RestoreMode mode,
                         const RepairProgress& progress) {
  auto say = [&](const Text& step) {
    if (progress) progress(step);
  };
  std::vector<Text> notes;
  // First look at every file, so that an undo that cannot be done whole
  // changes nothing.
  std::vector<FileToRestore> files;
  for (const JournalFile& record : entry.files) {
    CallResult why;
    const std::optional<Text> now = ReadWholeFile(record.path, kMaxRestoredBytes, &why);
    const Text print = now ? FingerprintOf(*now) : Text();
    const FileState state = print == record.before  ? FileState::AsBefore
                            : print == record.after ? FileState::AsRepaired
                                                    : FileState::Changed;
    if (state == FileState::Changed) {
      const Text sentence = now ? ConcatText(record.path, " 在修复之后又被改动过")
                                : ConcatText(record.path, " 读不了", ErrorWords(why.Error()));
      if (mode == RestoreMode::Undo) return {false, false, ConcatText(sentence, "，没有撤销任何改动。")};
      notes.push_back(ConcatText(sentence, "，保持原样（原文件的备份是 ", record.backup, "）"));
      continue;
    }
    FileToRestore file{&record, state, Text()};
    if (state == FileState::AsRepaired) {
      const std::optional<Text> backup = ReadWholeFile(record.backup, kMaxRestoredBytes, &why);
      if (!backup || FingerprintOf(*backup) != record.before) {
        const Text sentence = ConcatText("备份 ", record.backup, " 不见了或和备份时不一样");
        if (mode == RestoreMode::Undo) return {false, false, ConcatText(sentence, "，没有撤销任何改动。")};
        notes.push_back(ConcatText(sentence, "，", record.path, " 保持修复后的样子"));
        continue;
      }
      file.backupBytes = *backup;
    }
    files.push_back(std::move(file));
  }

  Text failure;
  auto step = [&](const StepResult& result) {
    if (!result && failure.empty()) failure = result.failure;
  };
  bool anyFile = false;
  for (const FileToRestore& file : files) anyFile |= file.state == FileState::AsRepaired;
  if (anyFile) {
    for (const auto& [service, ran] : entry.wasRunning) {
      say(ConcatText("正在停止服务 ", service, "…"));
      step(StopAndWait(services, service));
    }
  }
  for (auto registration = entry.registrations.rbegin(); registration != entry.registrations.rend(); ++registration) {
    const bool registered = IsRegistered(services, registration->service);
    if (registered && SameWindowsPath(services.GetBinaryPath(registration->service), registration->oldProgram)) {
      continue;
    }
    say(ConcatText("正在把服务 ", registration->service, " 注册回原来的程序…"));
    if (registered) step(DeleteAndWait(services, registration->service));
    step(RegisterAsBefore(services, registration->service, registration->oldProgram, registration->oldDisplayName,
                          registration->oldStartType));
    notes.push_back(ConcatText("服务 ", registration->service, " 注册回了 ", registration->oldProgram));
  }
  for (auto change = entry.startTypes.rbegin(); change != entry.startTypes.rend(); ++change) {
    step(SetStartTypeOf(services, change->service, change->from));
    notes.push_back(ConcatText("服务 ", change->service, " 的启动类型改回“", StartTypeWords(change->from), "”"));
  }
  for (const Text& stopped : entry.stopped) {
    say(ConcatText("正在重新启动服务 ", stopped, "…"));
    step(StartAndWait(services, stopped));
    notes.push_back(ConcatText("重新启动了服务 ", stopped));
  }
  for (const FileToRestore& file : files) {
    if (file.state != FileState::AsRepaired) continue;
    say(ConcatText("正在还原 ", file.record->path, "…"));
    if (CallResult restored = ReplaceFileContents(file.record->path, file.backupBytes); !restored) {
      if (failure.empty()) failure = ConcatText(file.record->path, " 还原不了", ErrorWords(restored.Error()));
      continue;
    }
    notes.push_back(ConcatText("还原了 ", file.record->path));
  }
  for (const JournalProcess& process : entry.processes) {
    notes.push_back(ConcatText("结束的进程 ", std::to_string(process.id), "（", process.program, "）不会再启动"));
  }
  for (const auto& [service, ran] : entry.wasRunning) {
    if (!IsRegistered(services, service)) continue;
    const bool runs = services.QueryState(service) == static_cast<int32_t>(scm::kRunning);
    if (ran && !runs) {
      say(ConcatText("正在启动服务 ", service, "…"));
      if (StepResult started = StartAndWait(services, service); !started) notes.push_back(started.failure);
    } else if (!ran && runs) {
      say(ConcatText("正在停止服务 ", service, "…"));
      step(StopAndWait(services, service));
    }
  }
  Text message = failure.empty() ? ConcatText("已撤销：", entry.title, "。")
                                 : ConcatText("没有全部还原：", failure, "。");
  for (const Text& note : notes) message = ConcatText(message, "\r\n", note);
  return {failure.empty(), false, message};
}
