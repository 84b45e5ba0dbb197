// The three directory rows: finding the bundle root when the window opens,
// telling its layout generation, deriving the Apache and MySQL directories,
// and the three browse buttons.
#pragma once

#include "support/text.h"
#include "window/handler_context.h"

void OnWindowCreated(MainWindowContext& context);
void DetectBundleRoot(MainWindowContext& context);
void ResolveApacheDir(MainWindowContext& context);
void ResolveMySqlDir(MainWindowContext& context);
void OnBrowseRootClicked(MainWindowContext& context);
void OnBrowseApacheClicked(MainWindowContext& context);
void OnBrowseMySqlClicked(MainWindowContext& context);

// Shows `directory` in the MySQL row: the program state keeps it
// (ProgramState::shownMySqlDir) and the row's label mirrors it.
void ShowMySqlDir(MainWindowContext& context, const Text& directory);
