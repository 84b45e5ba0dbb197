#include "test_bundle.h"

#include <gtest/gtest.h>

#include "fixtures/bundle/fixture_paths.h"
#include "fixtures/bundle/text_files.h"
#include "e2e_env.h"
#include "service_probe.h"

namespace e2e {

namespace {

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

TestBundle::TestBundle(std::string root, bundle::BundleContents contents) : root_(std::move(root)), contents_(std::move(contents)) {
  bundle::RemoveTree(root_);
  std::string error;
  ok_ = bundle::LayOutBundle(root_, contents_, Env().bundleProgramDir, error);
  if (!ok_) ADD_FAILURE() << "cannot lay out the bundle at " << root_ << ": " << error;
}

TestBundle::~TestBundle() {
  // The fake servers run from the tree.
  RemoveBundleServices();
  if (!bundle::RemoveTree(root_)) ADD_FAILURE() << "cannot remove the bundle at " << root_;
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

std::string ExpectedBinaryPath(const std::string& program, const char* serviceArguments) {
  return "\"" + program + "\" " + serviceArguments;
}

}  // namespace e2e
