// The window's repairs on the simulated machine: the shortcut menus of the
// check boxes and the auto-start button for a staged cause, a repair
// chosen, confirmed and applied off the window's thread, undone from the
// menu, declined; the rights it needs; a repair cut off halfway found when
// the window opens. Literals are GBK bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "cli/console_wording.h"
#include "platform/sim/sim_scm.h"
#include "platform/sim/sim_background.h"
#include "platform/sim/sim_system.h"
#include "repair/apply.h"
#include "repair/plan.h"
#include "diagnosis/diagnosis.h"
#include "repair_cases.h"
#include "window_fixture.h"

using namespace controls;

namespace {

using namespace repair_cases;

const Text kNothingToRepair = "没有可以自动修复的问题";
const Text kUndo = "撤销上次修复";
const Text kCopy = "复制诊断信息";
const Text kRepairHint = "右键可以修复\n";

std::string Shown(const std::vector<MenuEntry>& entries) {
  std::string shown;
  for (const MenuEntry& entry : entries) {
    shown += entry.separator ? "----" : sim::GbkToUtf8(entry.text) + (entry.greyed ? " (greyed)" : "");
    shown += "\n";
  }
  return shown;
}

class WindowRepairs : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    apacheStarts = nullptr;
    mySqlStarts = nullptr;
  }
  void TearDown() override {
    apacheStarts = nullptr;
    mySqlStarts = nullptr;
    MainWindowTest::TearDown();
  }

  void OpenOn(const std::function<void()>& stage) {
    stage();
    Window().Open();
    Window().RunFor(1000);
  }

  // The control's menu once its plan is worked out, closed without a choice.
  std::vector<MenuEntry> MenuOf(const char* control) {
    const size_t before = sim::MenusShown().size();
    EXPECT_TRUE(Window().RightClick(control));
    EXPECT_EQ(sim::MenusShown().size(), before) << "the menu waits for its plan";
    sim::FinishBackgroundWork();
    if (sim::MenusShown().size() != before + 1) {
      ADD_FAILURE() << "no menu shown";
      return {};
    }
    return sim::MenusShown().back().entries;
  }

  // Chooses the entry that holds `text` from the control's menu, and lets
  // the work it starts finish.
  void Choose(const char* control, std::string_view text) {
    const std::vector<MenuEntry> entries = MenuOf(control);
    int index = -1;
    for (size_t i = 0; i < entries.size() && index < 0; ++i) {
      if (entries[i].text.find(text) != Text::npos) index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0) << Shown(entries);
    sim::QueueMenuChoice(index);
    Window().RightClick(control);
    sim::FinishBackgroundWork();
  }

  const sim::MessageShown& LastMessage(size_t fromEnd = 0) {
    const std::vector<sim::MessageShown>& messages = sim::MessagesShown();
    EXPECT_GT(messages.size(), fromEnd);
    return messages[messages.size() - 1 - fromEnd];
  }
};

// One row per control and situation: the menu's first entry, and whether
// the control's tooltip offers the repair. Every menu ends with undo
// (greyed: nothing repaired yet) and copying the findings.
struct MenuCase {
  const char* name;
  std::function<void()> stage;
  const char* control;
  const char* firstEntry;  // the repair's title holds it; empty: nothing to repair
};

const MenuCase kMenuCases[] = {
    {"ApacheBoxOfAMovedBundle", [] { Cases()[0].stage(); }, kApacheBox, "C:\\old place"},
    {"AutoStartButtonHoldsTheWholePlan", [] { Cases()[0].stage(); }, kAutoStartButton, "C:\\old place"},
    {"MySqlBoxOfAMovedApache", [] { Cases()[0].stage(); }, kMySqlBox, ""},
    {"MySqlBoxOfAnUnknownOption", [] { Cases()[8].stage(); }, kMySqlBox, "query_cache_sizee"},
    {"ApacheBoxOfARunningBundle",
     [] {
       MakeReadingServers();
       InstalledAndRunning("Apache2.4");
       InstalledAndRunning("MySQL");
     },
     kApacheBox, ""},
    {"MySqlBoxOfAServiceStartedByHand", [] { Cases()[7].stage(); }, kMySqlBox, "自动启动"},
};

class WindowRepairMenus : public WindowRepairs, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(WindowRepairMenus, OfferTheControlsRepairsThenUndoAndCopy) {
  const MenuCase& c = GetParam();
  OpenOn(c.stage);
  if (HasFatalFailure()) return;
  const std::vector<MenuEntry> entries = MenuOf(c.control);
  ASSERT_GE(entries.size(), 4u) << Shown(entries);
  const bool repairable = *c.firstEntry != '\0';
  if (repairable) {
    EXPECT_NE(entries[0].text.find(c.firstEntry), Text::npos) << Shown(entries);
    EXPECT_FALSE(entries[0].greyed);
  } else {
    EXPECT_EQ(entries[0], (MenuEntry{kNothingToRepair, true})) << Shown(entries);
  }
  const size_t last = entries.size() - 1;
  EXPECT_TRUE(entries[last - 2].separator) << Shown(entries);
  EXPECT_EQ(entries[last - 1], (MenuEntry{kUndo, true})) << Shown(entries);
  EXPECT_EQ(entries[last], (MenuEntry{kCopy})) << Shown(entries);

  const Text tooltip = Window().Hover(c.control);
  const bool hinted = tooltip.size() >= kRepairHint.size() &&
                      tooltip.compare(tooltip.size() - kRepairHint.size(), Text::npos, kRepairHint) == 0;
  EXPECT_EQ(hinted, repairable) << sim::GbkToUtf8(tooltip);
  EXPECT_EQ(tooltip.find(kRepairHint), tooltip.rfind(kRepairHint)) << "said once";
}

INSTANTIATE_TEST_SUITE_P(EachControl, WindowRepairMenus, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowRepairs, ARepairConfirmedRunsInTheBackgroundAndIsUndoneFromTheMenu) {
  OpenOn([] { Cases()[0].stage(); });
  const Text staged = Read(kHttpdConf);
  ASSERT_FALSE(Model().Checked(kApacheBox));

  sim::QueueMessageAnswer(kAnswerOk);
  Choose(kApacheBox, "C:\\old place");
  const sim::MessageShown& question = LastMessage(1);
  EXPECT_EQ(question.title, "修复");
  EXPECT_EQ(question.buttons, kButtonsOkCancel);
  EXPECT_NE(question.message.find("第 2 行：Define SRVROOT \"C:/old place/Extensions/Apache2.4.39\"  →  "),
            Text::npos) << sim::GbkToUtf8(question.message);
  EXPECT_NE(question.message.find("改动前会备份，可以用“撤销上次修复”还原。"), Text::npos);
  EXPECT_EQ(LastMessage().title, "修复");
  EXPECT_NE(LastMessage().message.find("已修复"), Text::npos) << sim::GbkToUtf8(LastMessage().message);
  EXPECT_EQ(Read(kHttpdConf).find("old place"), Text::npos);
  Window().RunFor(1000);
  EXPECT_TRUE(Model().Checked(kApacheBox)) << "the status tick shows Apache running";
  EXPECT_EQ(Window().Hover(kApacheBox).find(kRepairHint), Text::npos);

  const std::vector<MenuEntry> afterRepair = MenuOf(kApacheBox);
  EXPECT_EQ(afterRepair[afterRepair.size() - 2], (MenuEntry{kUndo})) << Shown(afterRepair);
  sim::QueueMessageAnswer(kAnswerOk);
  Choose(kApacheBox, kUndo);
  const sim::MessageShown& undoQuestion = LastMessage(1);
  EXPECT_EQ(undoQuestion.title, kUndo);
  EXPECT_NE(undoQuestion.message.find("还原 " + kHttpdConf), Text::npos) << sim::GbkToUtf8(undoQuestion.message);
  EXPECT_EQ(LastMessage().title, kUndo);
  EXPECT_EQ(Read(kHttpdConf), staged);
}

TEST_F(WindowRepairs, DecliningTheRepairChangesNothing) {
  OpenOn([] { Cases()[0].stage(); });
  const Text staged = Read(kHttpdConf);
  const size_t messages = sim::MessagesShown().size();
  sim::QueueMessageAnswer(kAnswerCancel);
  Choose(kApacheBox, "C:\\old place");
  EXPECT_EQ(sim::MessagesShown().size(), messages + 1) << "the question only";
  EXPECT_EQ(sim::PendingBackgroundWork(), 0u);
  EXPECT_EQ(Read(kHttpdConf), staged);
  EXPECT_FALSE(IsFile(JournalPath(kRoot)));
}

TEST_F(WindowRepairs, TheFindingsAreCopiedWithTheirHeading) {
  OpenOn([] { Cases()[0].stage(); });
  Choose(kApacheBox, kCopy);
  const Text copied = sim::ClipboardText();
  EXPECT_EQ(copied.rfind("Apache服务的检查结果：\n", 0), 0u) << sim::GbkToUtf8(copied);
  EXPECT_NE(copied.find("[问题] 已停止，退出代码 1。"), Text::npos) << sim::GbkToUtf8(copied);
  EXPECT_NE(copied.find("配置行：3: ServerRoot \"${SRVROOT}\""), Text::npos) << sim::GbkToUtf8(copied);
  EXPECT_EQ(copied.find(kRepairHint), Text::npos);
}

// Without administrator rights nothing is changed; the window offers to
// open the program again as administrator, and closes when it has.
TEST_F(WindowRepairs, ARepairThatNeedsAdministratorRightsOffersToReopenElevated) {
  OpenOn([] { Cases()[0].stage(); });
  const Text staged = Read(kHttpdConf);
  sim::SetRights(sim::Rights::User);
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    sim::QueueMessageAnswer(kAnswerOk);
    sim::QueueMessageAnswer(reopen ? kAnswerOk : kAnswerCancel);
    Choose(kApacheBox, "C:\\old place");
    EXPECT_EQ(LastMessage().buttons, kButtonsOkCancel);
    EXPECT_NE(LastMessage().message.find("以管理员身份重新打开本程序？"), Text::npos)
        << sim::GbkToUtf8(LastMessage().message);
    EXPECT_EQ(Read(kHttpdConf), staged);
    EXPECT_EQ(sim::ElevatedRuns().size(), reopen ? 1u : 0u);
    EXPECT_EQ(Window().Closed(), reopen);
  }
  EXPECT_EQ(sim::ElevatedRuns().front().program, sim::kOwnProgramPath);
}

// The first case's repair applied and then cut off after its file was
// replaced (the journal's last entry has no end).
struct CutOffRepair {
  Text staged, repaired;
  Bundle bundle;
};
CutOffRepair StageCutOffRepair() {
  Cases()[0].stage();
  CutOffRepair cut{Read(kHttpdConf), Text(), DescribeBundle()};
  const RepairPlan plan = PlanRepairs(cut.bundle, Diagnose(cut.bundle, ConsoleFront()));
  EXPECT_EQ(plan.repairs.size(), 1u);
  if (plan.repairs.empty()) return cut;
  EXPECT_EQ(ApplyRepair(cut.bundle, ConsoleFront(), plan.repairs.front()).result, RepairResult::Done);
  cut.repaired = Read(kHttpdConf);
  const Text journal = Read(JournalPath(kRoot));
  sim::CreateFile(JournalPath(kRoot), journal.substr(0, journal.rfind("done\t")));
  return cut;
}

// A repair cut off halfway: the window asks when it opens whether to
// finish it, else whether to roll it back; either runs off the window's
// thread, and "later" twice leaves it as it is.
TEST_F(WindowRepairs, ARepairCutOffHalfwayIsOfferedToFinishOrRollBackWhenTheWindowOpens) {
  enum class Choice { Finish, RollBack, Later };
  for (const Choice choice : {Choice::Finish, Choice::RollBack, Choice::Later}) {
    SCOPED_TRACE(static_cast<int>(choice));
    TearDown();
    SetUp();
    const CutOffRepair cut = StageCutOffRepair();

    sim::QueueMessageAnswer(choice == Choice::Finish ? kAnswerOk : kAnswerCancel);
    if (choice != Choice::Finish) sim::QueueMessageAnswer(choice == Choice::RollBack ? kAnswerOk : kAnswerCancel);
    Window().Open();
    const size_t asked = choice == Choice::Finish ? 1u : 2u;
    ASSERT_EQ(sim::MessagesShown().size(), asked);
    EXPECT_NE(sim::MessagesShown()[0].message.find("上次的修复没有做完"), Text::npos);
    EXPECT_EQ(Read(kHttpdConf), cut.repaired) << "nothing is rolled back on the window's thread";
    sim::FinishBackgroundWork();
    EXPECT_EQ(Read(kHttpdConf), choice == Choice::RollBack ? cut.staged : cut.repaired);
    EXPECT_EQ(UnfinishedRepair(cut.bundle).has_value(), choice == Choice::Later);
    EXPECT_EQ(sim::MessagesShown().size(), choice == Choice::Later ? asked : asked + 1);
    if (choice == Choice::Finish) {
      EXPECT_NE(LastMessage().message.find("已修复"), Text::npos) << sim::GbkToUtf8(LastMessage().message);
    }
  }
}

// Finishing it while its file is read-only: finishing first puts the file
// back, which fails; the box says which file and that the repair stays
// unfinished, the file keeps every byte and the journal its open entry, to
// be finished or rolled back later.
TEST_F(WindowRepairs, FinishingACutOffRepairWhoseFileIsReadOnlyKeepsTheFileAndSaysWhy) {
  const CutOffRepair cut = StageCutOffRepair();
  sim::SetReadOnly(kHttpdConf, true);
  sim::QueueMessageAnswer(kAnswerOk);
  Window().Open();
  sim::FinishBackgroundWork();
  ASSERT_EQ(sim::MessagesShown().size(), 2u);
  const Text said = LastMessage().message;
  EXPECT_NE(said.find(ConcatText(kHttpdConf, " 还原不了（错误 5")), Text::npos) << sim::GbkToUtf8(said);
  EXPECT_NE(said.find("上次的修复仍记为没有做完"), Text::npos) << sim::GbkToUtf8(said);
  EXPECT_EQ(said.find("已修复"), Text::npos) << sim::GbkToUtf8(said);
  EXPECT_EQ(Read(kHttpdConf), cut.repaired);
  EXPECT_TRUE(UnfinishedRepair(cut.bundle).has_value());
  EXPECT_TRUE(sim::LeftoverReplacementCopies().empty());
}

// A cause without a repair of its own: its next step in the menu opens the
// file to correct.
TEST_F(WindowRepairs, ANextStepOpensTheFileToCorrect) {
  sim::ServiceBehaviour badConfig;
  badConfig.startDelayMs = 300;
  badConfig.exitsWhileStarting = scm::kErrorServiceSpecificError;
  badConfig.serviceSpecificExitCode = 1;
  OpenOn([&] {
    InstallableServer(kApacheDir, "httpd.exe", "Apache2.4", badConfig);
    InstallableServer(kMySqlDir, "mysqld.exe", "MySQL");
    WriteServerConfigs(kRoot, kApacheDir, kMySqlDir);
    sim::CreateFile(kHttpdConf, Read(kHttpdConf) + "<IfModule dir_module>\r\n");  // never closed
  });
  Window().Click(kAutoStartButton);
  Window().RunFor(2000);
  Choose(kApacheBox, "打开 httpd.conf");
  EXPECT_EQ(sim::MenusShown().back().entries[0], (MenuEntry{kNothingToRepair, true}));
  EXPECT_EQ(sim::OpenedUrls(), std::vector<Text>{kHttpdConf});
}

// A next step that is advice only is shown greyed.
TEST_F(WindowRepairs, AdviceOnlyIsShownGreyed) {
  sim::ServiceBehaviour slowStop;
  slowStop.stopDelayMs = 5000;
  OpenOn([&] {
    InstallableServer(kApacheDir, "httpd.exe", "Apache2.4");
    InstallableServer(kMySqlDir, "mysqld.exe", "MySQL", slowStop);
  });
  Window().Click(kAutoStartButton);
  Window().RunFor(1000);
  sim::QueueMessageAnswer(kAnswerOk);
  Window().Click(kUninstallButton);
  Window().Click(kAutoStartButton);  // at once: MySQL is still stopping
  const std::vector<MenuEntry> entries = MenuOf(kMySqlBox);
  const auto advice = std::find_if(entries.begin(), entries.end(), [](const MenuEntry& entry) {
    return entry.text.find("服务已标记为删除") != Text::npos;
  });
  ASSERT_NE(advice, entries.end()) << Shown(entries);
  EXPECT_TRUE(advice->greyed);
}

// The plan is worked out while the window goes on; a user who has moved
// away meanwhile gets no menu, and asking again while it is worked out
// starts no second one.
TEST_F(WindowRepairs, TheMenuShowsOnlyWhileTheUserIsStillAtTheControl) {
  OpenOn([] { Cases()[0].stage(); });
  ASSERT_TRUE(Window().RightClick(kApacheBox));
  ASSERT_TRUE(Window().RightClick(kApacheBox));
  EXPECT_EQ(sim::PendingBackgroundWork(), 1u);
  Window().MoveAway();
  sim::FinishBackgroundWork();
  EXPECT_TRUE(sim::MenusShown().empty());
  EXPECT_EQ(MenuOf(kApacheBox).size(), 4u) << "asked again, it shows";
}

TEST_F(WindowRepairs, OnlyTheBoxesAndTheAutoStartButtonHaveMenus) {
  OpenOn([] { MakeInstallableBundle(); });
  for (const ui::ControlDescription& control : MainWindowTemplate().controls) {
    const bool expected = Text(control.name) == kApacheBox || Text(control.name) == kMySqlBox ||
                          Text(control.name) == kAutoStartButton;
    EXPECT_EQ(Window().RightClick(control.name), expected) << sim::GbkToUtf8(control.name);
  }
}

}  // namespace
