// status, open-admin and doctor: they read the bundle and the services and
// change nothing, so they never wait for another run's turn.
#include <optional>
#include <string>

#include "bundle/service_setup.h"
#include "cli/ctl_context.h"
#include "cli/console_wording.h"
#include "cli/ctl_service_waits.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/report.h"
#include "support/machine.h"
#include "support/system.h"

namespace {

// A line of the status: the label padded to one column width (in GBK a
// character's bytes are its display width), then the value.
void Row(OutputSink& out, const Text& label, const Text& value) {
  constexpr size_t kLabelWidth = 12;
  out.Line(label + Text(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ') + value);
}

Text OrNotFound(const Text& value) { return value.empty() ? Text("没有找到") : value; }

}  // namespace

void PrintBundle(CtlContext& context) {
  const Bundle& bundle = context.bundle;
  OutputSink& out = context.io.out;
  Row(out, "Vemtra目录", bundle.root.empty() ? Text("没有找到") : bundle.root + "（" + RootOriginText(bundle) + "）");
  Row(out, "布局", bundle.generation == Generation::Unknown ? Text("认不出") : Text(GenerationName(bundle.generation)));
  Row(out, "Apache目录", OrNotFound(bundle.apacheDir));
  Row(out, "MySQL目录", OrNotFound(bundle.mySqlDir));
}

int RunStatus(CtlContext& context) {
  PrintBundle(context);
  for (const ServiceRef& ref : ServicesOf(context.bundle)) {
    Row(context.io.out, Text(ref.title) + "服务", ref.name + "：" + StateWords(ReadService(context.services, ref.name)));
  }
  const Text address = AdminAddressOnApachesPort(context.bundle);
  if (!address.empty()) Row(context.io.out, "phpMyAdmin", address);
  return ReadRunningStates(context.services, context.bundle).Both() ? kCliSucceeded : kCliFailed;
}

int RunOpenAdmin(CtlContext& context) {
  if (context.bundle.AdminAddress().empty()) return Fail(context.io, "认不出布局，不知道phpMyAdmin的网址");
  const bool bothRun = !AdminAddressToOpen(context.bundle, ReadRunningStates(context.services, context.bundle)).empty();
  const Text address = bothRun ? AdminAddressOnApachesPort(context.bundle) : Text();
  if (address.empty()) {
    return Fail(context.io,
                "Apache和MySQL没有都在运行，phpMyAdmin打不开（先运行 " + Text(context.io.program) + " autostart）");
  }
  if (const CallResult opened = OpenUrl(address); !opened) {
    const Text reason = SystemErrorText(opened.Error());
    return Fail(context.io, WithErrorCode("没有打开 " + address, opened.Error()) + (reason.empty() ? Text() : "：" + reason));
  }
  context.io.out.Line("已打开 " + address);
  return kCliSucceeded;
}

int RunDoctor(CtlContext& context) {
  const Findings findings = Diagnose(context.bundle, ConsoleFront(CheckApacheConfiguration));
  if (context.invocation.Has("--json")) {
    context.io.out.Write(FindingsJson(context.bundle, findings));
  } else {
    std::optional<Subject> shown;
    for (const Finding& finding : findings) {
      if (finding.subject != shown) {
        context.io.out.Line(Text(shown ? "\n" : "") + "== " + SubjectLabel(finding.subject) + " ==");
        shown = finding.subject;
      }
      // The evidence of what is well is in its sentence already.
      context.io.out.Write(FindingLines({finding}, finding.severity != Severity::Ok));
    }
    int problems = 0;
    int warnings = 0;
    for (const Finding& finding : findings) {
      problems += finding.severity == Severity::Problem;
      warnings += finding.severity == Severity::Warning;
    }
    context.io.out.Line("\n共 " + std::to_string(problems) + " 个问题，" + std::to_string(warnings) + " 处需要注意。");
  }
  return WorstOf(findings) == Severity::Problem ? kCliFailed : kCliSucceeded;
}
