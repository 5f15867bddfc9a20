#pragma once

#include <QStringList>

// Runs one kivcards-cli command; returns the process exit code
// (0 done, 1 refused or failed, 2 bad arguments).
int runCli(const QStringList &arguments);
