#include "services/service_setup.h"

#include "app/controls.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "location/bundle_layout.h"
#include "services/bundle_services.h"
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
