#pragma once

class Connection;

// Brings a freshly opened file to the current schema. Runs once per open, before any other
// statement. A new file gets the whole schema at once; a file of an older version runs the
// upgrade steps it lacks. Either happens in one transaction together with the new version
// number, so a failure leaves the file exactly as it was. Files it must not touch (not a
// database, damaged, read-only, written by a newer version) are refused before anything is
// written, with a DatabaseOpenException.
namespace SchemaMigrator {

void prepare(Connection& connection);

// Creates every table and index of the current schema. Exposed for tests that build files.
void createAll(Connection& connection);

} // namespace SchemaMigrator
