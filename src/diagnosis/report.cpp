#include "diagnosis/report.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "support/machine.h"

namespace {

struct Label {
  const char* key;
  const char* label;
};

constexpr Label kEvidenceLabels[] = {
    {"root", "Vemtra目录"},       {"origin", "来源"},           {"candidate", "候选位置"},
    {"candidates", "候选位置"},   {"generation", "布局"},       {"path", "路径"},
    {"expected", "应在"},         {"installer", "安装程序"},    {"address", "网址"},
    {"service", "服务"},          {"binary_path", "注册的命令行"}, {"registered_program", "注册的程序"},
    {"bundle_program", "本包的程序"}, {"start_type", "启动类型"}, {"state", "状态"},
    {"exit_code", "退出代码"},    {"exit_message", "说明"},     {"service_exit_code", "服务自身的错误码"},
    {"process_id", "进程ID"},     {"program", "程序"},          {"services", "进程中的服务"},
    {"port", "端口"},             {"error", "错误代码"},
    {"expanded_program", "展开后的程序"}, {"path_length", "路径长度"}, {"machine", "机器类型"},
    {"missing_dll", "缺少的DLL"}, {"needed_by", "需要它的文件"}, {"runtime", "运行库"},
    {"module", "模块"},           {"config_file", "配置文件"}, {"config_line", "配置行"},
    {"old_root", "原来的位置"},   {"new_root", "现在的位置"},
    {"log_file", "错误日志"},     {"log_line", "日志行"},       {"log_next_line", "日志下一行"},
    {"event", "事件"},            {"event_time", "事件时间"},   {"command", "命令"},
    {"check_output", "检查输出"}, {"check_output_2", "检查输出"}, {"check_output_3", "检查输出"},
    {"check_output_4", "检查输出"}, {"check_output_5", "检查输出"},
};

const char* SeverityKey(Severity severity) {
  switch (severity) {
    case Severity::Ok: return "ok";
    case Severity::Warning: return "warning";
    case Severity::Problem: return "problem";
  }
  return "";
}

const char* SubjectKey(Subject subject) {
  switch (subject) {
    case Subject::Rights: return "rights";
    case Subject::Bundle: return "bundle";
    case Subject::Apache: return "apache";
    case Subject::MySql: return "mysql";
    case Subject::ApachePorts: return "apache-ports";
    case Subject::MySqlPort: return "mysql-port";
  }
  return "";
}

const char* OriginKey(RootOrigin origin) {
  switch (origin) {
    case RootOrigin::None: return "none";
    case RootOrigin::Candidate: return "candidate";
    case RootOrigin::Chosen: return "chosen";
    case RootOrigin::CommandLine: return "command-line";
  }
  return "";
}

// A JSON string of the text: ASCII as it is, everything else as \uXXXX.
Text JsonString(const Text& text) {
  Text json = "\"";
  for (char16_t unit : ToUtf16(text)) {
    if (unit == u'"' || unit == u'\\') {
      json += '\\';
      json += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      json += static_cast<char>(unit);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      json += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) json += kHex[(unit >> shift) & 0xF];
    }
  }
  return json + "\"";
}

Text JsonMember(const char* key, const Text& value) { return ConcatText("\"", key, "\": ", JsonString(value)); }

}  // namespace

Text RootOriginText(const Bundle& bundle) {
  switch (bundle.origin) {
    case RootOrigin::Candidate: return ConcatText("自动找到，第 ", std::to_string(bundle.candidate + 1), " 个候选位置");
    case RootOrigin::Chosen: return "在“浏览”中选择";
    case RootOrigin::CommandLine: return "命令行指定";
    case RootOrigin::None: break;
  }
  return Text();
}

Text SeverityLabel(Severity severity) {
  switch (severity) {
    case Severity::Ok: return "正常";
    case Severity::Warning: return "注意";
    case Severity::Problem: return "问题";
  }
  return Text();
}

Text SubjectLabel(Subject subject) {
  switch (subject) {
    case Subject::Rights: return "权限";
    case Subject::Bundle: return "Vemtra目录";
    case Subject::Apache: return "Apache";
    case Subject::MySql: return "MySQL";
    case Subject::ApachePorts: return "Apache的端口";
    case Subject::MySqlPort: return "MySQL的端口";
  }
  return Text();
}

Text EvidenceLabel(const char* key) {
  for (const Label& label : kEvidenceLabels) {
    if (CompareText(label.key, key) == 0) return label.label;
  }
  return key;
}

Text FindingLines(const Findings& findings, bool withEvidence) {
  Text lines;
  for (const Finding& finding : findings) {
    lines = ConcatText(lines, "[", SeverityLabel(finding.severity), "] ", finding.message, "\n");
    if (!withEvidence) continue;
    for (const Evidence& piece : finding.evidence) {
      if (!piece.value.empty()) lines = ConcatText(lines, "       ", EvidenceLabel(piece.key), "：", piece.value, "\n");
    }
  }
  return lines;
}

Text FindingLinesWithDecisiveEvidence(const Findings& findings, size_t piecesEach) {
  static constexpr const char* kDecisive[] = {"log_line", "log_next_line", "config_line", "check_output",
                                              "check_output_2", "event", "missing_dll"};
  Text lines;
  for (const Finding& finding : findings) {
    lines = ConcatText(lines, "[", SeverityLabel(finding.severity), "] ", finding.message, "\n");
    if (finding.severity != Severity::Problem) continue;
    size_t shown = 0;
    for (const Evidence& piece : finding.evidence) {
      if (shown == piecesEach || piece.value.empty()) continue;
      const bool decisive = std::any_of(std::begin(kDecisive), std::end(kDecisive),
                                        [&](const char* key) { return CompareText(key, piece.key) == 0; });
      if (!decisive) continue;
      lines = ConcatText(lines, "       ", EvidenceLabel(piece.key), "：", piece.value, "\n");
      ++shown;
    }
  }
  return lines;
}

Text FindingsJson(const Bundle& bundle, const Findings& findings) {
  Text json = ConcatText("{\n  \"bundle\": {", JsonMember("root", bundle.root), ", ",
                         JsonMember("origin", OriginKey(bundle.origin)), ", ",
                         JsonMember("generation", GenerationName(bundle.generation)), ", ", JsonMember("apache_dir", bundle.apacheDir),
                         ", ", JsonMember("mysql_dir", bundle.mySqlDir), ", ",
                         JsonMember("apache_service", bundle.apacheServiceName), ", ",
                         JsonMember("mysql_service", bundle.MySqlServiceName()), ", ",
                         JsonMember("admin_address", bundle.AdminAddress()), "},\n");
  json = ConcatText(json, "  ", JsonMember("worst", SeverityKey(WorstOf(findings))), ",\n  \"findings\": [");
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    Text evidence;
    for (const Evidence& piece : finding.evidence) {
      evidence = ConcatText(evidence, evidence.empty() ? "" : ", ", JsonMember(piece.key, piece.value));
    }
    json = ConcatText(json, i == 0 ? "\n" : ",\n", "    {", JsonMember("subject", SubjectKey(finding.subject)), ", ",
                      JsonMember("severity", SeverityKey(finding.severity)), ", ", JsonMember("code", finding.code),
                      ", ", JsonMember("message", finding.message), ", \"evidence\": {", evidence, "}}");
  }
  return ConcatText(json, findings.empty() ? "" : "\n  ", "]\n}\n");
}
