// The three directory rows: finding the bundle root when the window opens,
// telling its layout generation, deriving the Apache and MySQL directories,
// and the three browse buttons.
#pragma once

#include "window/handler_context.h"

void OnWindowCreated(MainWindowContext& context);
void DetectBundleRoot(MainWindowContext& context);
void ResolveApacheDir(MainWindowContext& context);
void ResolveMySqlDir(MainWindowContext& context);
void OnBrowseRootClicked(MainWindowContext& context);
void OnBrowseApacheClicked(MainWindowContext& context);
void OnBrowseMySqlClicked(MainWindowContext& context);
