#include "diagnosis/advice.h"

Text ChooseRootAdvice(const FrontState& front) { return front.wording->chooseRoot; }

Text AutoStartAction(const FrontState& front) { return front.wording->autoStart; }

Text RemoveThenAutoStartAdvice(const FrontState& front) {
  return front.uninstallEnabled ? front.wording->removeThenAutoStart : front.wording->removeElsewhereThenAutoStart;
}

Text StartAgainAction(const FrontState& front, Server server) {
  if (front.autoStartEnabled) return front.wording->autoStart;
  const auto index = static_cast<size_t>(server);
  const Text& own = front.wording->startServer[index];
  if (front.serverControlEnabled[index] && !own.empty()) return own;
  return front.wording->autoStartElsewhere;
}

Text AdministratorAdvice(const FrontState& front) { return front.wording->administrator; }
