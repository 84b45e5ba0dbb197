#include "window/handlers/setup_buttons.h"

#include "bundle/service_setup.h"
#include "bundle/status_texts.h"
#include "support/system.h"
#include "window/controls.h"

using namespace controls;

void OnAutoStartClicked(MainWindowContext& context) {
  const AutoStartOutcome outcome = AutoStartServices(*context.state.Services, context.state.bundle);
  if (outcome.bothRegistered) context.window.SetCaption(kStatusLine, kServicesInstalled);
}

void OnUninstallClicked(MainWindowContext& context) {
  if (ShowMessage(kRemovalQuestion, kButtonsOkCancel) != kAnswerOk) return;
  const RemovalOutcome outcome = RemoveServices(*context.state.Services, context.state.bundle);
  if (outcome.apache.gone) context.window.SetCaption(kStatusLine, kApacheNotInstalled);
  if (outcome.mySql.gone) context.window.SetCaption(kStatusLine, kMySqlNotInstalled);
}
