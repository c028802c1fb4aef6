// Filling the class-name catalogue: not offered to plug-ins, and may change. C++ only.
#pragma once

class SqlDatabase;

// Empties the table "objects" and fills it from the creation object's
// table, the "box" name space and the bundles and abstractions of the
// file-name cache; false on a database failure (its error() says why).
bool ezquery_fill(SqlDatabase &db);
