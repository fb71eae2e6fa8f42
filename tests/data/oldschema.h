#pragma once

class Connection;

// Builds a database file as older versions of the app left it (schema versions 1 to 5), with
// foreign keys off so tests can plant the orphans those versions could leave behind.
namespace OldSchema {
void create(Connection& connection, int version);
}
