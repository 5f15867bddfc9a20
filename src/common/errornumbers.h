#pragma once

#include <QtGlobal>

// The program's error numbers, in one place. The data-access numbers keep
// their historical 32-bit values so that messages read the same as users
// know them.
namespace ErrorNumber {
constexpr qint32 Harmless = 5;  // an invalid procedure call the card save passes over
constexpr qint32 DivisionByZero = 11;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 InternalError = 51;  // a fault inside the program (an exception not of its own kind)
constexpr qint32 FileNotFound = 53;
constexpr qint32 DiskFull = 61;
constexpr qint32 PermissionDenied = 70;
constexpr qint32 PathAccessError = 75;  // a file copy that could not be written
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 NoSuchPanel = 340;  // a re-analysed value with a rank past the board's panels
constexpr qint32 InvalidPropertyValue = 380;
constexpr qint32 ObjectRequired = 424;
constexpr qint32 DataComponentsMissing = 430;
constexpr qint32 RecordLocked = 541;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 ProjectReplaced = 3043;  // another file was put where the open project was
constexpr qint32 ProjectReadOnly = 3051;  // a write to a project opened read-only
constexpr qint32 ChangedMeanwhile = 3197;  // another user changed the card between its read and the write
constexpr qint32 ConnectionLost = 3900;  // no connection to the project's server (restarted, network gone)
constexpr qint32 DialogCancelled = 32755;
constexpr qint32 Unspecified = static_cast<qint32>(0x80004005u);    // file unusable / connection lost
constexpr qint32 TableMissing = static_cast<qint32>(0x80040E37u);   // not a project file
constexpr qint32 ColumnMissing = static_cast<qint32>(0x80040E10u);  // a column the program needs is absent
constexpr qint32 ValueRejected = static_cast<qint32>(0x80040E21u);  // a value the database refuses (too long ...)
constexpr qint32 SyntaxError = static_cast<qint32>(0x80040E14u);
constexpr qint32 ValueTypeMismatch = static_cast<qint32>(0x80020005u);  // a replacement value that does not suit its field
}  // namespace ErrorNumber

// Limits the board, the settings and the generator share.
namespace Limit {
constexpr int MaxSlots = 100;  // slots per panel
}  // namespace Limit
