// Whether vemtra-ctl may change services for a bundle: only for a bundle it
// recognises, so that it never acts on a service whose name comes from no
// layout. status and doctor report whatever they find instead.
#pragma once

#include "bundle/bundle.h"
#include "support/text.h"

// Empty when the bundle is recognised: a root that is a directory holding
// the marker folder of its layout (of the one given by --generation, when
// one was given), and with --mysql an existing MySQL folder of that
// version (the layout before 8.0 has one folder without a version, so
// --mysql names none there). With `needsServerDirectories` both server
// directories must exist too (the auto-start runs their installers).
// Otherwise what could not be recognised and which option gives it, as one
// sentence.
Text UnrecognisedBundle(const Bundle& bundle, const BundleChoice& choice, bool needsServerDirectories);
