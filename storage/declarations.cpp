// The application's file declarations. Names are held in capitals; every size,
// offset, order and attribute is part of the files' stored definitions.
#include "storage/declarations.h"

namespace kv {
namespace {

// With the bits of declarations.h this is 0x10 | 0x04 | 0x02 | 0x01 = 0x17. Every declaration that
// has an owner text uses it, so those files are per-thread, creatable and enciphered.
constexpr uint8_t kEncipheredFile = kFilePerThread | kFileCreate | kFileEnciphered | kFileOwnerMark;
// 0x10 | 0x08 | 0x04 = 0x1C. It lacks the enciphered and owner-mark bits, which agrees with the
// empty owner text of TipOfTheDay.
constexpr uint8_t kTipsFile = kFilePerThread | kFileFlag08 | kFileCreate;
// 0x02 | 0x04 = 0x06. Without kKeyDuplicates a key built from these bits is unique, and it ignores
// case.
constexpr uint32_t kUniqueOptionalNoCase = kKeyOptional | kKeyNoCase;

// Users
constexpr FieldDeclaration kUsersFields[] = {
    {"U_:NAME", FieldType::kString, 0, 30},
    {"U_:PASSWORD", FieldType::kString, 30, 25},
    {"U_:CONFIRMPASSWORD", FieldType::kString, 55, 25},
};
// Key components are 1-based field numbers, and a positive number means ascending. So {1} is
// U_:NAME, ascending.
constexpr int32_t kUsersName[] = {1};
constexpr KeyDeclaration kUsersKeys[] = {{"U_:KEYNAME", kUniqueOptionalNoCase, kUsersName}};

// Passwords, PasswordsNew and PasswordsOld share one layout under three prefixes.
#define KV_PASSWORD_FIELDS(P)                                                           \
  {P ":USER", FieldType::kString, 0, 30}, {P ":SERVICE", FieldType::kString, 30, 30},   \
      {P ":URL", FieldType::kString, 60, 90}, {P ":NAME", FieldType::kString, 150, 30}, \
      {P ":PASSWORD", FieldType::kString, 180, 30}, {                                   \
    P ":CONFIRMPASSWORD", FieldType::kString, 210, 30                                   \
  }
// The four arrays have identical offsets and sizes, differing only in the prefix. The six fields
// run 0+30, 30+30, 60+90, 150+30, 180+30 and 210+30, so they end exactly at 240, the record_size
// of each password declaration.
constexpr FieldDeclaration kPasswordsFields[] = {KV_PASSWORD_FIELDS("P_")};
constexpr FieldDeclaration kPasswordsNewFields[] = {KV_PASSWORD_FIELDS("PN_")};
constexpr FieldDeclaration kPasswordsOldFields[] = {KV_PASSWORD_FIELDS("PO_")};
constexpr FieldDeclaration kPasswordsKeptFields[] = {KV_PASSWORD_FIELDS("PK_")};
#undef KV_PASSWORD_FIELDS

// USER, SERVICE, NAME, all ascending. These component arrays are shared by the keys of several
// declarations, and field numbers are the same in each because the layouts match.
constexpr int32_t kUserServiceName[] = {1, 2, 4};
// USER, NAME, SERVICE.
constexpr int32_t kUserNameService[] = {1, 4, 2};
// USER, URL, NAME.
constexpr int32_t kUserUrlName[] = {1, 3, 4};
// PASSWORD, NAME, SERVICE.
constexpr int32_t kPasswordNameService[] = {5, 4, 2};

// Array order fixes each key's number for KeyNumber: KEYSERVICE 0, KEYNAME 1, KEYURL 2,
// KEYPASSWORD 3. KEYURL allows duplicates but is not optional, while KEYPASSWORD is both.
constexpr KeyDeclaration kPasswordsKeys[] = {
    {"P_:KEYSERVICE", kUniqueOptionalNoCase, kUserServiceName},
    {"P_:KEYNAME", kUniqueOptionalNoCase, kUserNameService},
    {"P_:KEYURL", kKeyDuplicates | kKeyNoCase, kUserUrlName},
    {"P_:KEYPASSWORD", kKeyDuplicates | kKeyOptional | kKeyNoCase, kPasswordNameService},
};
constexpr KeyDeclaration kPasswordsNewKeys[] = {
    {"PN_:KEYSERVICE", kUniqueOptionalNoCase, kUserServiceName},
    {"PN_:KEYNAME", kUniqueOptionalNoCase, kUserNameService},
    {"PN_:KEYURL", kKeyDuplicates | kKeyNoCase, kUserUrlName},
    {"PN_:KEYPASSWORD", kKeyDuplicates | kKeyOptional | kKeyNoCase, kPasswordNameService},
};
// The order differs from the newer layouts. Here KEYURL is key 1 and unique, and KEYNAME is key 2.
// The layout is compared on open, so this order must stay as the file stores it.
constexpr KeyDeclaration kPasswordsOldKeys[] = {
    {"PO_:KEYSERVICE", kUniqueOptionalNoCase, kUserServiceName},
    {"PO_:KEYURL", kUniqueOptionalNoCase, kUserUrlName},
    {"PO_:KEYNAME", kUniqueOptionalNoCase, kUserNameService},
};
constexpr MemoDeclaration kPasswordsMemos[] = {{"P_:NOTES", kMemoText, 10000},
                                               {"P_:MORENOTES", kMemoText, 5000}};
constexpr MemoDeclaration kPasswordsNewMemos[] = {{"PN_:NOTES", kMemoText, 10000},
                                                  {"PN_:MORENOTES", kMemoText, 5000}};
// MORENOTES holds at most 1000 here, against 5000 in the other three password layouts.
constexpr MemoDeclaration kPasswordsOldMemos[] = {{"PO_:NOTES", kMemoText, 10000},
                                                  {"PO_:MORENOTES", kMemoText, 1000}};
constexpr MemoDeclaration kPasswordsKeptMemos[] = {{"PK_:NOTES", kMemoText, 10000},
                                                   {"PK_:MORENOTES", kMemoText, 5000}};

// Words
constexpr FieldDeclaration kWordsFields[] = {{"W_:WORD", FieldType::kString, 0, 20}};
constexpr int32_t kWordsWord[] = {1};
constexpr KeyDeclaration kWordsKeys[] = {{"W_:KEYWORD", kUniqueOptionalNoCase, kWordsWord}};

// TipOfTheDay
constexpr FieldDeclaration kTipFields[] = {{"TIP:TIPID", FieldType::kDecimal, 0, 6}};
// The key is on a DECIMAL field of 6 bytes. In packed form that is one sign half-byte plus 11
// digits.
constexpr int32_t kTipId[] = {1};
// 0x10 | 0x02 | 0x04 = 0x16. It has no duplicates bit.
constexpr KeyDeclaration kTipKeys[] = {
    {"TIP:KEYTIPID", kKeyUncompared | kKeyOptional | kKeyNoCase, kTipId}};
constexpr MemoDeclaration kTipMemos[] = {{"TIP:TIPDESC", kMemoText, 1000}};

// One owner text serves all four password declarations. The same text derives the same cipher key,
// so their files are enciphered alike.
constexpr std::string_view kPasswordsOwner = "KorbelQuintashDravenOlmst";

}  // namespace

// Record size 80 = 30 + 25 + 25. The driver string is empty, there are no memos, and driver stays
// nullptr, which selects the QDB driver.
constinit const FileDeclaration Users = {
    "Users",         "U_", "Kvora_U",    "",         "BrivamTolquenSaradeHuxoms",
    kEncipheredFile, 80,   kUsersFields, kUsersKeys, {}};
// The disk name is the same as PasswordsOld's. Both declarations address one disk file, and the
// layout comparison on open decides which of the two matches it.
constinit const FileDeclaration Passwords = {
    "Passwords",      "P_",           "Kvora_P",      "", kPasswordsOwner, kEncipheredFile, 240,
    kPasswordsFields, kPasswordsKeys, kPasswordsMemos};
constinit const FileDeclaration PasswordsNew = {"PasswordsNew",
                                                "PN_",
                                                "Kvora_N",
                                                "",
                                                kPasswordsOwner,
                                                kEncipheredFile,
                                                240,
                                                kPasswordsNewFields,
                                                kPasswordsNewKeys,
                                                kPasswordsNewMemos};
constinit const FileDeclaration PasswordsOld = {"PasswordsOld",
                                                "PO_",
                                                "Kvora_P",
                                                "",
                                                kPasswordsOwner,
                                                kEncipheredFile,
                                                240,
                                                kPasswordsOldFields,
                                                kPasswordsOldKeys,
                                                kPasswordsOldMemos};
// No keys: the records kept here are those the keys of the password file refused.
constinit const FileDeclaration PasswordsKept = {
    "PasswordsKept", "PK_", "Kvora_P_Kept",       "", kPasswordsOwner,
    kEncipheredFile, 240,   kPasswordsKeptFields, {}, kPasswordsKeptMemos};
// Record size 20 is the single WORD field. This file has its own owner text, and so a key
// different from the password files'.
constinit const FileDeclaration Words = {
    "Words",         "W_", "kvora_w.qdb", "",         "ibrxehddzsbtjiufhvzvtcugrybea",
    kEncipheredFile, 20,   kWordsFields,  kWordsKeys, {}};
// The empty owner text means the file is not enciphered. Record size 6 equals the TIPID field.
constinit const FileDeclaration TipOfTheDay = {
    "TipOfTheDay", "TIP", "KVORA_T", "", "", kTipsFile, 6, kTipFields, kTipKeys, kTipMemos};

}  // namespace kv
