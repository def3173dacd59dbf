#pragma once
// qxd-bench --vs-postgres: our server side by side with a throwaway
// PostgreSQL through libpq (VsPostgres.cpp). Returns the exit code.
int runVsPostgres(bool quick);
