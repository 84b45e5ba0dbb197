#include "test_bundle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "fixtures/bundle/fixture_paths.h"
#include "fixtures/bundle/text_files.h"
#include "e2e_env.h"
#include "service_probe.h"

// The seam's own names, not the A/W macros of <windows.h>.
#undef OpenService
#include "svcctl/scm.h"

namespace e2e {

namespace {

constexpr DWORD kOwnMysqldTimeoutMs = 15000;
constexpr DWORD kPollMs = 50;
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// `text` from one code page into another; nothing when it does not convert.
std::optional<std::string> Converted(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  const int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), utf16.data(), wide);
  const int bytes = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, utf16.data(), wide, result.data(), bytes, nullptr, nullptr);
  return result;
}

// Whether the notes after the first `skipped` say how a plain mysqld run
// came out: running, or not (refused or aborted).
std::optional<bool> PlainRunOutcome(const std::string& runLog, size_t skipped) {
  const std::vector<std::string> notes = bundle::ReadNotes(runLog);
  for (size_t i = skipped; i < notes.size(); ++i) {
    if (notes[i].rfind("standalone: running", 0) == 0) return true;
    if (notes[i].rfind("standalone: mysqld", 0) == 0) return false;
  }
  return std::nullopt;
}

// The file's lines; nothing (and a failure) when it cannot be read.
std::optional<std::vector<std::string>> LinesOfFile(const std::string& path) {
  const std::optional<std::string> text = bundle::ReadTextFile(path);
  if (!text) {
    ADD_FAILURE() << "cannot read " << path;
    return std::nullopt;
  }
  return bundle::TextLines(*text);
}

}  // namespace

TestBundle::TestBundle(std::string root, bundle::BundleContents contents)
    : root_(std::move(root)), oldRoot_(root_), contents_(std::move(contents)) {
  bundle::RemoveTree(root_);
  std::string error;
  ok_ = bundle::LayOutBundle(root_, contents_, Env().bundleProgramDir, error);
  if (!ok_) ADD_FAILURE() << "cannot lay out the bundle at " << root_ << ": " << error;
}

TestBundle::~TestBundle() {
  // The fake servers run from the tree.
  RemoveBundleServices();
  if (!bundle::RemoveTree(root_)) ADD_FAILURE() << "cannot remove the bundle at " << root_;
  if (oldRoot_ != root_ && !bundle::RemoveTree(oldRoot_)) ADD_FAILURE() << "cannot remove the bundle at " << oldRoot_;
}

std::vector<bundle::RunRecord> TestBundle::Runs(const std::string& program) const {
  return bundle::ReadRuns(bundle::RunLogPathOf(program));
}

bool TestBundle::SetFaults(const std::string& program, const bundle::FaultSwitches& switches) const {
  return bundle::WriteFaultSwitches(bundle::FaultsPathOf(program), switches);
}

bool TestBundle::WriteText(const std::string& path, const std::string& text) const {
  if (bundle::WriteTextFile(path, text)) return true;
  ADD_FAILURE() << "cannot write " << path;
  return false;
}

std::optional<int> TestBundle::AppendLine(const std::string& path, const std::string& line) const {
  std::optional<std::vector<std::string>> lines = LinesOfFile(path);
  if (!lines) return std::nullopt;
  lines->push_back(line);
  if (!WriteText(path, bundle::CrlfText(*lines))) return std::nullopt;
  return static_cast<int>(lines->size());
}

std::optional<int> TestBundle::ReplaceLine(const std::string& path, const std::string& oldLine,
                                           const std::string& newLine) const {
  std::optional<std::vector<std::string>> lines = LinesOfFile(path);
  if (!lines) return std::nullopt;
  for (size_t i = 0; i < lines->size(); ++i) {
    if ((*lines)[i] != oldLine) continue;
    (*lines)[i] = newLine;
    if (!WriteText(path, bundle::CrlfText(*lines))) return std::nullopt;
    return static_cast<int>(i + 1);
  }
  ADD_FAILURE() << "no line \"" << oldLine << "\" in " << path;
  return std::nullopt;
}

std::vector<std::string> TestBundle::LogLines(const std::string& path) const {
  return bundle::TextLines(bundle::ReadTextFile(path).value_or(""));
}

bool TestBundle::MoveTo(const std::string& newRoot, OldTree oldTree) {
  bundle::RemoveTree(newRoot);
  if (!bundle::CopyTree(root_, newRoot)) {
    ADD_FAILURE() << "cannot copy the bundle from " << root_ << " to " << newRoot;
    return false;
  }
  const std::string previous = root_;
  root_ = newRoot;
  if (oldTree == OldTree::Removed && !bundle::RemoveTree(previous)) {
    ADD_FAILURE() << "cannot remove the bundle's old tree at " << previous;
    return false;
  }
  return true;
}

bool TestBundle::SaveAsUtf8WithBom(const std::string& path) const {
  const std::optional<std::string> text = bundle::ReadTextFile(path);
  const std::optional<std::string> utf8 = text ? Converted(*text, CP_ACP, CP_UTF8) : std::nullopt;
  if (!utf8) {
    ADD_FAILURE() << "cannot read " << path << " as text in the ANSI code page";
    return false;
  }
  return WriteText(path, kUtf8ByteOrderMark + *utf8);
}

bool TestBundle::ResizeIbdata1(uint64_t bytes) const {
  if (bundle::ResizeFile(Ibdata1(), bytes)) return true;
  ADD_FAILURE() << "cannot size " << Ibdata1() << " to " << bytes << " bytes";
  return false;
}

std::unique_ptr<StartedConsoleProgram> TestBundle::StartOwnMysqld(const std::vector<std::string>& arguments) const {
  const std::string runLog = bundle::RunLogPathOf(Mysqld());
  const size_t earlierNotes = bundle::ReadNotes(runLog).size();
  auto program = std::make_unique<StartedConsoleProgram>(Mysqld(), arguments);
  if (!program->Started()) {
    ADD_FAILURE() << "cannot start " << Mysqld();
    return nullptr;
  }
  std::optional<bool> running;
  for (DWORD waited = 0; !(running = PlainRunOutcome(runLog, earlierNotes)) && waited < kOwnMysqldTimeoutMs;
       waited += kPollMs) {
    Sleep(kPollMs);
  }
  if (running.value_or(false)) return program;
  ADD_FAILURE() << Mysqld() << " outside the service did not come up: "
                << Describe(program->Finish(kOwnMysqldTimeoutMs));
  return nullptr;
}

bool TestBundle::RegisterServiceTo(const bundle::ServerProfile& profile, const std::string& program) const {
  if (RegisterService(profile.serviceName, ExpectedBinaryPath(program, profile.serviceArguments))) return true;
  ADD_FAILURE() << "cannot register " << profile.serviceName << " for " << program;
  return false;
}

bool TestBundle::RegisterServiceUnquoted(const bundle::ServerProfile& profile) const {
  if (RegisterService(profile.serviceName, ProgramOf(profile) + " " + profile.serviceArguments)) return true;
  ADD_FAILURE() << "cannot register " << profile.serviceName << " unquoted";
  return false;
}

bool SetStartType(const std::string& service, uint32_t startType) {
  const scm::Handle manager = scm::OpenManager(scm::kManagerConnect);
  const scm::Handle handle = manager ? scm::OpenService(manager, service, scm::kServiceChangeConfig) : scm::Handle();
  if (handle && scm::ChangeConfig(handle, scm::kNoChange, startType, scm::kNoChange, "")) return true;
  ADD_FAILURE() << "cannot set the start type of " << service << " to " << startType;
  return false;
}

std::string ExpectedBinaryPath(const std::string& program, const char* serviceArguments) {
  return "\"" + program + "\" " + serviceArguments;
}

}  // namespace e2e
