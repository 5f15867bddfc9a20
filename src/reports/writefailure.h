#pragma once

#include "common/kiverror.h"

class QFileDevice;

// The error of a file the reports could not write: error 61 saying the disk
// is full when it is (the system's own text is often just "Unknown error"),
// else error 70 with the system's reason.
KivError writeFailure(const QString &path, const QFileDevice &file, const QString &lead);
