#pragma once

#include <QString>

// The one rule by which two folder names, or two tag names, count as the same name.
//
// Names are lower-cased with Qt's full Unicode case mapping, so "Été" and "été" collide just as
// "Work" and "work" do. SQLite's lower() is deliberately not used for this: it folds only A to Z
// and would let names that differ in the case of an accented letter through.
namespace NameFolding {

QString fold(const QString& name);
bool sameName(const QString& a, const QString& b);

} // namespace NameFolding
