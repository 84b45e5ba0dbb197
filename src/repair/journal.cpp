#include "repair/journal.h"

#include <cstdio>
#include <string>

#include "support/file_writes.h"
#include "support/files.h"

namespace {

// A journal larger than this is no journal of this tool.
constexpr size_t kMaxJournalBytes = 16u << 20;

constexpr const char* kEndWords[] = {"", "done", "rolled-back", "undone"};

Text Escaped(std::string_view field) {
  Text escaped;
  for (char c : field) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\t') escaped += "\\t";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else escaped += c;
  }
  return escaped;
}

Text Unescaped(std::string_view field) {
  Text plain;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      plain += field[i];
      continue;
    }
    const char next = field[++i];
    plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return plain;
}

std::vector<Text> Fields(std::string_view line) {
  std::vector<Text> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(Unescaped(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

uint32_t Number(const Text& text) {
  const std::optional<int32_t> value = ParseInt(text);
  return value && *value > 0 ? static_cast<uint32_t>(*value) : 0;
}

// Adds one line's step to the entry it belongs to.
void AddStep(JournalEntry& entry, const std::vector<Text>& f) {
  const Text& word = f[0];
  auto at = [&](size_t i) { return i < f.size() ? f[i] : Text(); };
  if (word == "running") entry.wasRunning.push_back({at(1), at(2) == "yes"});
  else if (word == "file") entry.files.push_back({at(1), at(2), at(3), at(4)});
  else if (word == "stopped") entry.stopped.push_back(at(1));
  else if (word == "start-type") entry.startTypes.push_back({at(1), Number(at(2)), Number(at(3))});
  else if (word == "registration") entry.registrations.push_back({at(1), at(2), Number(at(3)), at(4)});
  else if (word == "process") entry.processes.push_back({Number(at(1)), at(2)});
}

}  // namespace

Text JournalPath(const Text& bundleRoot) {
  return ConcatText(bundleRoot, EndsWith(bundleRoot, "\\") ? "" : "\\", kJournalName);
}

Text FingerprintOf(std::string_view bytes) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return ConcatText(std::to_string(bytes.size()), ":", hex);
}

std::optional<std::vector<JournalEntry>> ReadJournal(const Text& bundleRoot, CallResult* why) {
  const Text path = JournalPath(bundleRoot);
  std::vector<JournalEntry> entries;
  if (!IsFile(path)) return entries;
  const std::optional<Text> text = ReadWholeFile(path, kMaxJournalBytes, why);
  if (!text) return std::nullopt;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == Text::npos) break;  // a line cut off while written is no step
    std::string_view line(text->data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<Text> f = Fields(line);
    if (f[0] == "repair") {
      JournalEntry entry;
      entry.id = f.size() > 1 ? f[1] : Text();
      entry.kind = f.size() > 2 ? f[2] : Text();
      entry.server = f.size() > 3 ? f[3] : Text();
      entry.title = f.size() > 4 ? f[4] : Text();
      entries.push_back(std::move(entry));
      continue;
    }
    // Every other line belongs to the repair it names, or to the last one.
    JournalEntry* owner = entries.empty() ? nullptr : &entries.back();
    bool ended = false;
    for (int e = 1; e <= 3; ++e) {
      if (f[0] != kEndWords[e]) continue;
      for (JournalEntry& entry : entries) {
        if (f.size() > 1 && entry.id == f[1]) entry.end = static_cast<JournalEnd>(e);
      }
      ended = true;
    }
    if (!ended && owner) AddStep(*owner, f);
  }
  return entries;
}

CallResult JournalWriter::Line(std::initializer_list<std::string_view> fields) {
  Text line;
  for (std::string_view field : fields) {
    if (!line.empty()) line += '\t';
    line += Escaped(field);
  }
  line += "\r\n";
  return AppendToFile(path_, line);
}

CallResult JournalWriter::Begin(const Text& kind, const Text& server, const Text& title) {
  if (!IsFile(path_)) {
    const CallResult made = AppendToFile(
        path_, "# Vemtra自启动器的修复记录：每次修复改了什么、备份在哪里。“撤销上次修复”按它还原，请不要改动。\r\n");
    if (!made) return made;
  }
  return Line({"repair", id_, kind, server, title});
}

CallResult JournalWriter::WasRunning(const Text& service, bool running) {
  return Line({"running", service, running ? "yes" : "no"});
}

CallResult JournalWriter::File(const JournalFile& file) {
  return Line({"file", file.path, file.backup, file.before, file.after});
}

CallResult JournalWriter::Stopped(const Text& service) { return Line({"stopped", service}); }

CallResult JournalWriter::StartType(const JournalStartType& change) {
  return Line({"start-type", change.service, std::to_string(change.from), std::to_string(change.to)});
}

CallResult JournalWriter::Registration(const JournalRegistration& registration) {
  return Line({"registration", registration.service, registration.oldProgram,
               std::to_string(registration.oldStartType), registration.oldDisplayName});
}

CallResult JournalWriter::Process(const JournalProcess& process) {
  return Line({"process", std::to_string(process.id), process.program});
}

CallResult JournalWriter::End(JournalEnd end) { return Line({kEndWords[static_cast<int>(end)], id_}); }
