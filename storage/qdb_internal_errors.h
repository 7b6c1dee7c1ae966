// Internal consistency failures of the QDB driver: InternalError shows "Internal error :
// qdbbt line N" and halts the program. N names the check that failed; each number below
// means one check, wherever in the driver it is made.
#pragma once

namespace kv::qdb {

[[noreturn]] void InternalError(int line);

constexpr int kLineRecordTooLong = 824;        // a tree record longer than a page holds
constexpr int kLineHeaderUnreadable = 1013;    // the header cannot be read again mid-operation
constexpr int kLineReadOnlyWrite = 1194;       // a page changed through a read-only file
constexpr int kLineCannotSplit = 1364;         // a full page with fewer than two records
constexpr int kLineStoredSizeMismatch = 1477;  // a page's stored size disagrees with its region
constexpr int kLineDecodeMismatch = 1602;      // a page's records do not decode to its size
constexpr int kLineEncodedTooLong = 1659;      // a page's coding exceeds its uncoded size
constexpr int kLinePageTooLarge = 1678;        // a coded page above the largest page size
constexpr int kLinePageOutOfPlace = 2169;      // a page link leads where no such page is
constexpr int kLineReadLength = 2269;          // a read of a length no page has
constexpr int kLineShortRead = 2274;           // a page read ended early
constexpr int kLineWriteLength = 2283;         // a write of a length no page has
constexpr int kLineUnlockFailed = 2358;        // the system refused to release a lock

}  // namespace kv::qdb
