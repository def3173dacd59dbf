#pragma once
// qxd-bench --backends: our server on SQLite and on PostgreSQL side by side,
// and libpq alone doing the same transactions (Backends.cpp). Returns the exit code.
int runBackends(bool quick);
