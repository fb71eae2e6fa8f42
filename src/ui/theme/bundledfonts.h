#pragma once

#include <QStringList>

// Registers the fonts compiled into the resources (the theme fonts and the icon font) with the
// application's font database. Loading all of them costs tens of milliseconds, so start-up
// loads the active theme's families and the icon font first and the rest after the first frame.
namespace BundledFonts {

// Loads the files of the given families (and the icon font); returns how many were added.
int load(const QStringList& families);
// Loads every bundled font not loaded yet.
int loadRemaining();

} // namespace BundledFonts
