// The bundle's servers on the simulated machine: an installer program that
// registers its service with its own quoted path, the service program that
// then runs with a given behaviour, and the servers' own files as a real
// bundle holds them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pe_builder.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_system.h"
#include "support/system.h"
#include "svcctl/service_controller.h"

// A program file as the simulated machine holds one: a small 64-bit image
// importing only a DLL of the system.
inline void CreateProgramFile(const Text& path) {
  sim::CreateFile(path, pe_test::ProgramImporting({"KERNEL32.dll"}));
}

// `dir`\bin\`program` registers `service` when run with "install" in its
// command line, taking `installMs`; the service then behaves as
// `behaviour`.
inline void InstallableServer(const Text& dir, const char* program, const Text& service,
                              sim::ServiceBehaviour behaviour = {}, uint64_t installMs = 200) {
  const Text path = dir + "\\bin\\" + program;
  sim::CreateDirectories(dir + "\\bin");
  CreateProgramFile(path);
  sim::RegisterProgram(
      path,
      [path, service](const Text& commandLine) {
        if (commandLine.find("install") == Text::npos) return;
        ServiceController().Create(service, service, "\"" + path + "\" --run-as-service");
      },
      installMs);
  sim::RegisterServiceProgram(path, [behaviour](const Text&) { return behaviour; });
}

// The path with '/' for '\', as the servers' configuration files write them.
inline Text ForwardSlashed(const Text& path) { return WithSeparators(path, '/'); }

// httpd.conf and my.ini as the bundle ships them, pointing into its own
// folders, with the web root, Apache's log folder and MySQL's data folder
// with its system tables.
inline void WriteServerConfigs(const Text& root, const Text& apacheDir, const Text& mySqlDir) {
  sim::CreateDirectories(root + "\\WWW");
  sim::CreateDirectories(apacheDir + "\\conf");
  sim::CreateDirectories(apacheDir + "\\logs");
  sim::CreateFile(apacheDir + "\\conf\\httpd.conf",
                  "Define SRVROOT \"" + ForwardSlashed(apacheDir) + "\"\r\n"
                  "ServerRoot \"${SRVROOT}\"\r\n"
                  "Listen 80\r\n"
                  "DocumentRoot \"" + ForwardSlashed(root) + "/WWW\"\r\n"
                  "ErrorLog \"logs/error.log\"\r\n");
  sim::CreateDirectories(mySqlDir + "\\data\\mysql");
  sim::CreateFile(mySqlDir + "\\data\\mysql\\user.frm");
  sim::CreateFile(mySqlDir + "\\my.ini",
                  "[mysqld]\r\n"
                  "port=3306\r\n"
                  "basedir=\"" + ForwardSlashed(mySqlDir) + "\"\r\n"
                  "datadir=\"" + ForwardSlashed(mySqlDir) + "/data\"\r\n");
}

// The bundle from 8.0 on at the first root the tool looks at, with the
// server versions it ships.
namespace shipped {
inline const Text kRoot = "C:\\vemtra_pro";
inline const Text kApacheDir = kRoot + "\\Extensions\\Apache2.4.39";
inline const Text kMySqlDir = kRoot + "\\Extensions\\mysql5.7.26";
inline const Text kHttpd = kApacheDir + "\\bin\\httpd.exe";
inline const Text kMysqld = kMySqlDir + "\\bin\\mysqld.exe";

// The phpMyAdmin folder and both servers' configuration as shipped.
inline void WriteBundleFiles() {
  sim::CreateDirectories(kRoot + "\\WWW\\phpMyAdmin4.8.5");
  WriteServerConfigs(kRoot, kApacheDir, kMySqlDir);
}

// That bundle with both servers' programs (which register nothing).
inline void MakeBundleOfPrograms() {
  sim::CreateDirectories(kApacheDir + "\\bin");
  sim::CreateDirectories(kMySqlDir + "\\bin");
  CreateProgramFile(kHttpd);
  CreateProgramFile(kMysqld);
  WriteBundleFiles();
}

// That bundle with both servers installable; each service behaves as given
// once started.
inline void MakeInstallableBundle(sim::ServiceBehaviour apache = {}, sim::ServiceBehaviour mysql = {}) {
  InstallableServer(kApacheDir, "httpd.exe", "Apache2.4", apache);
  InstallableServer(kMySqlDir, "mysqld.exe", "MySQL", mysql);
  WriteBundleFiles();
}

// That bundle with both services registered, as their installers register
// them, and not started.
inline void MakeRegisteredBundle(sim::ServiceBehaviour apache = {}, sim::ServiceBehaviour mysql = {}) {
  MakeInstallableBundle(apache, mysql);
  ASSERT_TRUE(RunProgram("\"" + kHttpd + "\" -k install", true, kShowHidden));
  ASSERT_TRUE(RunProgram("\"" + kMysqld + "\"  install", true, kShowHidden));
}

// That bundle with both services registered and running.
inline void MakeRunningBundle(sim::ServiceBehaviour apache = {}, sim::ServiceBehaviour mysql = {}) {
  MakeRegisteredBundle(apache, mysql);
  ASSERT_TRUE(ServiceController().Start("Apache2.4"));
  ASSERT_TRUE(ServiceController().Start("MySQL"));
}
// The servers' own files in that bundle.
inline const Text kHttpdConf = kApacheDir + "\\conf\\httpd.conf";
inline const Text kApacheLog = kApacheDir + "\\logs\\error.log";
inline const Text kMyIni = kMySqlDir + "\\my.ini";

// A service of the bundle registered to start automatically, whose start
// was asked for and came to nothing: it is stopped, with the code it kept.
inline void RegisterStoppedService(const Text& name, const Text& program, const Text& arguments) {
  ASSERT_TRUE(ServiceController().Create(name, name, "\"" + program + "\" " + arguments, "", false, std::nullopt, 2));
}
inline void ApacheRefusedToStart() { RegisterStoppedService("Apache2.4", kHttpd, "-k runservice"); }
inline void MySqlRefusedToStart() { RegisterStoppedService("MySQL", kMysqld, "MySQL"); }
}  // namespace shipped
