// The kinds of finding and of evidence, one row each: their stable names
// for scripts, their labels and what the code decides from them. A new
// kind is one enum value in findings.h and one row here.
#include <iterator>

#include "diagnosis/findings.h"

namespace {

constexpr FindingKind kFindingKinds[] = {
    {FindingCode::RightsAdmin, "rights-admin"},
    {FindingCode::RightsNoAdmin, "rights-no-admin"},
    {FindingCode::RightsUnknown, "rights-unknown"},
    {FindingCode::BundleNoRoot, "bundle-no-root"},
    {FindingCode::BundleRootUnrepresentable, "bundle-root-unrepresentable"},
    {FindingCode::BundleRootMissing, "bundle-root-missing"},
    {FindingCode::BundleRoot, "bundle-root"},
    {FindingCode::BundleRootPercent, "bundle-root-percent"},
    {FindingCode::BundleNoLayout, "bundle-no-layout"},
    {FindingCode::BundleLayoutChosen, "bundle-layout-chosen"},
    {FindingCode::BundleLayout, "bundle-layout"},
    {FindingCode::BundleApacheMissing, "bundle-apache-missing"},
    {FindingCode::BundleApacheElsewhere, "bundle-apache-elsewhere"},
    {FindingCode::BundleApache, "bundle-apache"},
    {FindingCode::BundleApacheInstallerMissing, "bundle-apache-installer-missing"},
    {FindingCode::BundleApacheInstaller, "bundle-apache-installer"},
    {FindingCode::BundleApachePathTooLong, "bundle-apache-path-too-long"},
    {FindingCode::BundleMySqlMissing, "bundle-mysql-missing"},
    {FindingCode::BundleMySqlElsewhere, "bundle-mysql-elsewhere"},
    {FindingCode::BundleMySql, "bundle-mysql"},
    {FindingCode::BundleMySqlInstallerMissing, "bundle-mysql-installer-missing"},
    {FindingCode::BundleMySqlInstaller, "bundle-mysql-installer"},
    {FindingCode::BundleMySqlPathTooLong, "bundle-mysql-path-too-long"},
    {FindingCode::BundleAdmin, "bundle-admin"},
    {FindingCode::BundleAdminMissing, "bundle-admin-missing"},
    {FindingCode::ServiceManagerUnreachable, "service-manager-unreachable"},
    {FindingCode::ServiceUnnamed, "service-unnamed"},
    {FindingCode::ServiceNotRegistered, "service-not-registered"},
    {FindingCode::ServiceUnreadable, "service-unreadable"},
    {FindingCode::ServiceProgramUnchecked, "service-program-unchecked"},
    {FindingCode::ServiceProgram, "service-program"},
    {FindingCode::ServiceForeignProgram, "service-foreign-program"},
    {FindingCode::ServiceUnquotedPath, "service-unquoted-path"},
    {FindingCode::ServiceStartAuto, "service-start-auto"},
    {FindingCode::ServiceDisabled, "service-disabled"},
    {FindingCode::ServiceNotAutomatic, "service-not-automatic"},
    {FindingCode::ServiceMarkedForDelete, "service-marked-for-delete"},
    {FindingCode::ServiceRunning, "service-running"},
    {FindingCode::ServicePending, "service-pending"},
    {FindingCode::ServiceStartFailed, "service-start-failed", false, true},
    {FindingCode::ServiceStopped, "service-stopped"},
    {FindingCode::ServiceStoppedWithError, "service-stopped-with-error", false, true},
    {FindingCode::PortUnknown, "port-unknown"},
    {FindingCode::PortNotListening, "port-not-listening"},
    {FindingCode::PortFree, "port-free"},
    {FindingCode::PortOwn, "port-own"},
    {FindingCode::PortHttpDriver, "port-http-driver"},
    {FindingCode::PortInUse, "port-in-use"},
    {FindingCode::PortTaken, "port-taken"},
    {FindingCode::ProgramPathExpanded, "program-path-expanded", true},
    {FindingCode::ProgramPathTooLong, "program-path-too-long", true},
    {FindingCode::ProgramMissing, "program-missing", true},
    {FindingCode::ProgramNotAProgram, "program-not-a-program", true},
    {FindingCode::ProgramWrongMachine, "program-wrong-machine", true},
    {FindingCode::ProgramDllMissing, "program-dll-missing", true},
    {FindingCode::ApacheModuleWrongMachine, "apache-module-wrong-machine"},
    {FindingCode::ApacheConfigMissing, "apache-config-missing"},
    {FindingCode::ApacheServerRootMissing, "apache-serverroot-missing"},
    {FindingCode::ApacheServerRootElsewhere, "apache-serverroot-elsewhere"},
    {FindingCode::ApacheDocumentRootMissing, "apache-documentroot-missing"},
    {FindingCode::ApacheDocumentRootElsewhere, "apache-documentroot-elsewhere"},
    {FindingCode::ApacheModuleMissing, "apache-module-missing"},
    {FindingCode::ApacheConfigError, "apache-config-error"},
    {FindingCode::ApacheConfigVariable, "apache-config-variable"},
    {FindingCode::ApacheConfigNotRead, "apache-config-not-read"},
    {FindingCode::ApachePortNot80, "apache-port-not-80"},
    {FindingCode::ApacheCheck, "apache-check"},
    {FindingCode::ApacheCheckSlow, "apache-check-slow"},
    {FindingCode::ApacheCheckFailed, "apache-check-failed"},
    {FindingCode::ApacheCheckNotRun, "apache-check-not-run"},
    {FindingCode::MySqlOptionFileMissing, "mysql-option-file-missing"},
    {FindingCode::MySqlConfigNotRead, "mysql-config-not-read"},
    {FindingCode::MySqlOptionError, "mysql-option-error"},
    {FindingCode::MySqlOptionEscape, "mysql-option-escape"},
    {FindingCode::MySqlBasedirMissing, "mysql-basedir-missing"},
    {FindingCode::MySqlBasedirElsewhere, "mysql-basedir-elsewhere"},
    {FindingCode::MySqlDatadirMissing, "mysql-datadir-missing"},
    {FindingCode::MySqlDatadirElsewhere, "mysql-datadir-elsewhere"},
    {FindingCode::MySqlSystemTablesMissing, "mysql-system-tables-missing"},
    {FindingCode::MySqlPortNot3306, "mysql-port-not-3306"},
    {FindingCode::LogPortInUse, "log-port-in-use"},
    {FindingCode::LogConfigSyntax, "log-config-syntax"},
    {FindingCode::LogUnopenable, "log-unopenable"},
    {FindingCode::LogModuleLoadFailed, "log-module-load-failed"},
    {FindingCode::LogDatadirMissing, "log-datadir-missing"},
    {FindingCode::LogSystemTablesMissing, "log-system-tables-missing"},
    {FindingCode::LogUnknownOption, "log-unknown-option"},
    {FindingCode::LogInnoDbDataFileSize, "log-innodb-data-file-size"},
    {FindingCode::LogInnoDbFileMissing, "log-innodb-file-missing"},
    {FindingCode::LogInnoDbFileLocked, "log-innodb-file-locked"},
    {FindingCode::LogInnoDbOsError, "log-innodb-os-error"},
    {FindingCode::LogInnoDbCorruption, "log-innodb-corruption"},
    {FindingCode::LogError, "log-error"},
    {FindingCode::EventServiceManager, "event-service-manager"},
    {FindingCode::EventServer, "event-server"},
};

constexpr EvidenceKind kEvidenceKinds[] = {
    {EvidenceKey::Root, "root", "Vemtra目录"},
    {EvidenceKey::Origin, "origin", "来源"},
    {EvidenceKey::Candidate, "candidate", "候选位置"},
    {EvidenceKey::Candidates, "candidates", "候选位置"},
    {EvidenceKey::Generation, "generation", "布局"},
    {EvidenceKey::Path, "path", "路径"},
    {EvidenceKey::Expected, "expected", "应在"},
    {EvidenceKey::Installer, "installer", "安装程序"},
    {EvidenceKey::Address, "address", "网址"},
    {EvidenceKey::Service, "service", "服务"},
    {EvidenceKey::BinaryPath, "binary_path", "注册的命令行"},
    {EvidenceKey::RegisteredProgram, "registered_program", "注册的程序"},
    {EvidenceKey::BundleProgram, "bundle_program", "本包的程序"},
    {EvidenceKey::StartType, "start_type", "启动类型"},
    {EvidenceKey::State, "state", "状态"},
    {EvidenceKey::ExitCode, "exit_code", "退出代码"},
    {EvidenceKey::ExitMessage, "exit_message", "说明"},
    {EvidenceKey::ServiceExitCode, "service_exit_code", "服务自身的错误码"},
    {EvidenceKey::ProcessId, "process_id", "进程ID"},
    {EvidenceKey::Program, "program", "程序"},
    {EvidenceKey::Services, "services", "进程中的服务"},
    {EvidenceKey::Port, "port", "端口"},
    {EvidenceKey::Error, "error", "错误代码"},
    {EvidenceKey::ExpandedProgram, "expanded_program", "展开后的程序"},
    {EvidenceKey::PathLength, "path_length", "路径长度"},
    {EvidenceKey::Machine, "machine", "机器类型"},
    {EvidenceKey::MissingDll, "missing_dll", "缺少的DLL", true},
    {EvidenceKey::NeededBy, "needed_by", "需要它的文件"},
    {EvidenceKey::Runtime, "runtime", "运行库"},
    {EvidenceKey::Module, "module", "模块"},
    {EvidenceKey::ConfigFile, "config_file", "配置文件"},
    {EvidenceKey::ConfigLine, "config_line", "配置行", true},
    {EvidenceKey::OldRoot, "old_root", "原来的位置"},
    {EvidenceKey::NewRoot, "new_root", "现在的位置"},
    {EvidenceKey::LogFile, "log_file", "错误日志"},
    {EvidenceKey::LogLine, "log_line", "日志行", true},
    {EvidenceKey::LogNextLine, "log_next_line", "日志下一行", true},
    {EvidenceKey::Event, "event", "事件", true},
    {EvidenceKey::EventTime, "event_time", "事件时间"},
    {EvidenceKey::Command, "command", "命令"},
    {EvidenceKey::CheckOutput, "check_output", "检查输出", true},
    {EvidenceKey::CheckOutput2, "check_output_2", "检查输出", true},
    {EvidenceKey::CheckOutput3, "check_output_3", "检查输出"},
    {EvidenceKey::CheckOutput4, "check_output_4", "检查输出"},
    {EvidenceKey::CheckOutput5, "check_output_5", "检查输出"},
};

// Each table holds every value of its enum once, in the enum's order: a
// value's row is found by its number.
consteval bool InEnumOrder() {
  for (size_t i = 0; i < std::size(kFindingKinds); ++i) {
    if (static_cast<size_t>(kFindingKinds[i].code) != i) return false;
  }
  for (size_t i = 0; i < std::size(kEvidenceKinds); ++i) {
    if (static_cast<size_t>(kEvidenceKinds[i].key) != i) return false;
  }
  return std::size(kFindingKinds) == static_cast<size_t>(FindingCode::EventServer) + 1 &&
         std::size(kEvidenceKinds) == static_cast<size_t>(EvidenceKey::CheckOutput5) + 1;
}
static_assert(InEnumOrder(), "a kind's row must stand at its enum value");

}  // namespace

const FindingKind& KindOf(FindingCode code) { return kFindingKinds[static_cast<size_t>(code)]; }

const EvidenceKind& KindOf(EvidenceKey key) { return kEvidenceKinds[static_cast<size_t>(key)]; }
