// The running processes and ending one, on the simulated machine: the
// processes staged with a program or a listener, gone with both once ended.
#include <gtest/gtest.h>


#include "simulated_machine.h"
#include "platform/sim/sim_machine.h"
#include "support/machine.h"
#include "support/processes.h"

namespace {

std::vector<uint32_t> RunningIds() {
  std::vector<uint32_t> ids;
  for (const RunningProcess& process : RunningProcesses()) ids.push_back(process.id);
  return ids;
}

std::vector<uint16_t> ListeningPorts() {
  std::vector<uint16_t> ports;
  for (const TcpListener& listener : ListeningTcpSockets().listeners) ports.push_back(listener.port);
  return ports;
}

class Processes : public SimulatedMachine {
 protected:
  void SetUp() override {
    SimulatedMachine::SetUp();
    sim::SetProcessProgram(100, "C:\\xampp\\mysql\\bin\\mysqld.exe");
    sim::AddTcpListener(3306, 100);
    sim::AddTcpListener(33060, 100);
    sim::AddTcpListener(80, 200);  // a process whose program cannot be read
    sim::AddTcpListener(445, 0);   // the system's own
  }
};

TEST_F(Processes, ListsTheProcessesWithAProgramOrAListener) {
  const std::vector<RunningProcess> processes = RunningProcesses();
  ASSERT_EQ(processes.size(), 2u);
  EXPECT_EQ(processes[0].id, 100u);
  EXPECT_EQ(processes[0].program, "C:\\xampp\\mysql\\bin\\mysqld.exe");
  EXPECT_EQ(processes[1].id, 200u);
  EXPECT_EQ(processes[1].program, "");
}

TEST_F(Processes, EndingOneTakesAwayItsProgramAndItsListeners) {
  ASSERT_TRUE(EndProcess(100, 1000));
  EXPECT_EQ(RunningIds(), std::vector<uint32_t>{200});
  EXPECT_EQ(ProcessProgram(100), "");
  EXPECT_EQ(ListeningPorts(), (std::vector<uint16_t>{80, 445}));
  EXPECT_EQ(EndProcess(100, 1000).Error(), 87u);  // ended already
}

struct RefusalCase {
  uint32_t id;
  uint32_t refusal;  // 0: none staged
  uint32_t error;
};

TEST_F(Processes, ARefusedOrUnknownProcessFailsAndKeepsRunning) {
  const RefusalCase cases[] = {
      {200, 5, 5},
      {100, 1460, 1460},
      {999, 0, 87},
      {0, 0, 87},  // the system's own listener names no process to end
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.refusal) sim::RefuseToEnd(c.id, c.refusal);
    const CallResult ended = EndProcess(c.id, 1000);
    EXPECT_FALSE(ended);
    EXPECT_EQ(ended.Error(), c.error);
    EXPECT_EQ(RunningIds(), (std::vector<uint32_t>{100, 200}));
    EXPECT_EQ(ListeningPorts().size(), 4u);
  }
}

TEST_F(Processes, ResettingTheMachineForgetsRefusals) {
  sim::RefuseToEnd(100, 5);
  sim::ResetMachine();
  EXPECT_TRUE(RunningProcesses().empty());
  sim::SetProcessProgram(100, "C:\\xampp\\apache\\bin\\httpd.exe");
  EXPECT_TRUE(EndProcess(100, 1000));
  EXPECT_TRUE(RunningProcesses().empty());
}

}  // namespace
