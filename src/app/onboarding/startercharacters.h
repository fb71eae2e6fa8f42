#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class CharacterImportService;

// A character shipped with the app so that a new user has someone to talk to at once. Both
// paths are Qt resource paths (":/assets/starters/...").
struct StarterCharacter {
    QString cardPath;
    QString avatarPath;
};

// The starters in the order the first-run guide imports them.
QList<StarterCharacter> starterCharacters();

// Imports every starter in order and returns the new character ids. A starter that cannot be
// read or stored is logged and skipped: the guide must finish even if one of them is broken.
QCoro::Task<QList<qint64>> importStarterCharacters(CharacterImportService& importer);
QCoro::Task<QList<qint64>> importStarterCharacters(
    CharacterImportService& importer, QList<StarterCharacter> starters);
