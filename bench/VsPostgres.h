#pragma once
// qxd-bench --vs-postgres: our server side by side with a throwaway
// PostgreSQL through libpq (VsPostgres.cpp). Returns the exit code.
#ifdef QXD_BENCH_LIBPQ
int runVsPostgres(bool quick);
#else
#include "bench/BenchOutput.h"

inline int runVsPostgres(bool)
{
    die(QStringLiteral("--vs-postgres: this qxd-bench was built without libpq; install libpq-dev "
                       "(and postgresql to run it), then configure the build again"));
}
#endif
