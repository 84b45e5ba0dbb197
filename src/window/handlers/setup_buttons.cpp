#include "window/handlers/setup_buttons.h"

#include "window/controls.h"
#include "window/main_window.h"
#include "window/program_state.h"
#include "bundle/layout.h"
#include "bundle/service_setup.h"
#include "support/system.h"

using namespace controls;

void OnAutoStartClicked() {
  AutoStartOutcome outcome = AutoStartServices(*State().Services, BundleFromState());
  if (outcome.bothRegistered) MainWindow().SetCaption(kStatusLine, "服务已安装");
}

void OnUninstallClicked() {
  if (ShowMessage("确定准备卸载吗", kButtonsOkCancel) != kAnswerOk) return;
  RemovalOutcome outcome = RemoveServices(*State().Services, State().ApacheServiceName, kMySqlServiceName);
  if (outcome.apacheGone) MainWindow().SetCaption(kStatusLine, "Apache服务未安装");
  if (outcome.mySqlGone) MainWindow().SetCaption(kStatusLine, "MySQL服务未安装");
}
