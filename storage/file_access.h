// The file statements: the only way application code touches data files.
//
// Each statement clears the error state, then runs one operation through
// FileStatement(): the calling thread's instance of the declaration gets its driver
// object on first use, the statement's text argument is taken from the value stack,
// the driver runs the operation and finishes its pending work, a text result is pushed
// on the value stack, and the outcome is recorded as the instance's last error and
// posted (ERRORCODE(), ERROR(), ERRORFILE()) unless it is 0 or -1. A failed OPEN (except
// 52, "File Already Open": the table stays open), a CLOSE and a SEND to a table that is
// not open release the driver object.
//
// The named statements below wrap FileStatement for C++ callers: the ones that take
// text push it first, the ones that give text pop their result. Failures are read from
// the error state; a statement that gives a value gives 0, false or an empty text when
// it failed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "storage/declarations.h"
#include "storage/file_access_driver.h"

namespace kv {

constexpr uint8_t kOpenReadWriteDenyNone = 0x42;  // the application's files
constexpr uint8_t kOpenReadWriteDenyWrite = 0x22;
constexpr uint8_t kOpenReadOnlyDenyNone = 0x40;  // files the program only reads

// Runs operation `code` on `file` (its calling thread's instance) by the steps above.
// `call.key`, `call.mode` and `call.number` are the non-text arguments; text arguments
// come from the value stack and text results go to it. Returns the recorded error.
int FileStatement(int code, const FileDeclaration& file, DriverCall& call);
// The file's last error (0 when its last statement succeeded or it had none).
int FileLastError(const FileDeclaration& file);
// Whether the calling thread's instance of `file` holds a driver object.
bool HasDriverObject(const FileDeclaration& file);

void Open(const FileDeclaration& file, uint8_t mode = kOpenReadWriteDenyWrite);
// OPEN that makes the disk file and the table first when they are still missing, decided
// under the file's lock (an existing table keeps its records, unlike CREATE); 54 without
// the create attribute.
void OpenCreating(const FileDeclaration& file, uint8_t mode = kOpenReadWriteDenyNone);
void Close(const FileDeclaration& file);
void Create(const FileDeclaration& file);
void Build(const FileDeclaration& file);
std::string Name(const FileDeclaration& file);
void Remove(const FileDeclaration& file);
void Rename(const FileDeclaration& file, std::string_view new_name);
// RENAME that replaces a disk file of the new name in one step (the file system's rename,
// then the folder flushed), so that the name never stands empty, not even in a crash.
void RenameReplacing(const FileDeclaration& file, std::string_view new_name);
uint32_t Records(const FileDeclaration& file);
uint32_t Bytes(const FileDeclaration& file);

void Get(const FileDeclaration& file, uint32_t record_number);
void Set(const FileDeclaration& file);
void Set(const FileDeclaration& file, const KeyDeclaration& key);
void SetFromRecord(const FileDeclaration& file, const KeyDeclaration& key);  // SET(key, key)
void Next(const FileDeclaration& file);
void Previous(const FileDeclaration& file);
std::string Position(const FileDeclaration& file);
std::string Position(const FileDeclaration& file, const KeyDeclaration& key);
void Reset(const FileDeclaration& file, std::string_view position);
void Reset(const FileDeclaration& file, const KeyDeclaration& key, std::string_view position);
void Reget(const FileDeclaration& file, std::string_view position);
void Reget(const FileDeclaration& file, const KeyDeclaration& key, std::string_view position);

void Add(const FileDeclaration& file);
void Put(const FileDeclaration& file);
void Delete(const FileDeclaration& file);
bool Duplicate(const FileDeclaration& file, const KeyDeclaration& key);
// Driver options ("TCF=name", "FULLBUILD", "PNM=name", ...); "REGISTER" answers a
// reference to the driver's name as decimal text.
std::string Send(const FileDeclaration& file, std::string_view option);

// Transactions over several files, on the calling thread's instances. LOGOUT posts 56
// while a transaction is active (the program has one at a time); otherwise it locks (for up to
// `seconds`) and begins a transaction on every listed file that has a driver object, and posts 48
// (after rolling back what it began) when a file is not open or its driver refuses. COMMIT and
// ROLLBACK, on the thread that began it, end the transaction on every file taking part
// and unlock them; on any other thread they do nothing.
void Logout(int seconds, std::initializer_list<const FileDeclaration*> files);
void Commit();
void Rollback();
bool TransactionActive();

// The number of `key` among the keys of `file` (-1 when it is not one of them).
int KeyNumber(const FileDeclaration& file, const KeyDeclaration& key);

}  // namespace kv
