// The file statements: dispatch, the error state, the value stack and disk-file names.
#include "storage/file_access.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/value_stack.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"

namespace kv {
namespace {

using namespace passwords_field;

FileDeclaration Named(const FileDeclaration& d, std::string_view name) {
  FileDeclaration copy = d;
  copy.name = name;
  return copy;
}

// Declarations of the tests: statements find their instances by declaration.
const FileDeclaration kPasswords = Passwords;
const FileDeclaration kNoName = Named(Passwords, "");
const FileDeclaration kThing = Named(Passwords, "data/Thing");
const FileDeclaration kOther = Named(Passwords, "data/OTHER.qdb");
const FileDeclaration kUsers = Users;

class Statements : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOs(&os);
    Clear();
  }
  void TearDown() override {
    for (const FileDeclaration* d : {&kPasswords, &kNoName, &kThing, &kOther, &kUsers})
      if (HasDriverObject(*d)) Close(*d);
    EXPECT_EQ(ValueStackDepth(), 0) << "a statement left the value stack unbalanced";
    SetOs(nullptr);
  }
  void AddPassword(std::string_view user, std::string_view service, std::string_view name) {
    FileInstance& p = Instance(kPasswords);
    ClearRecord(p);
    SetStringField(p, kUser, user);
    SetStringField(p, kService, service);
    SetStringField(p, kName, name);
    SetStringField(p, kUrl, "url");
    Add(kPasswords);
  }
  std::string Field(int field) {
    std::string_view v = FieldBytes(Instance(kPasswords), field);
    return std::string(v.substr(0, v.find_last_not_of(' ') + 1));
  }
  // The services read through `key` (nullptr: record order) until NEXT posts 33.
  std::vector<std::string> Services(const KeyDeclaration* key) {
    key ? Set(kPasswords, *key) : Set(kPasswords);
    std::vector<std::string> out;
    for (Next(kPasswords); ErrorCode() == 0; Next(kPasswords))
      out.push_back(Field(kService));
    EXPECT_EQ(ErrorCode(), 33);
    EXPECT_EQ(ErrorText(), "Record Not Available");
    return out;
  }

  MemoryOs os;
};

using Strings = std::vector<std::string>;

TEST_F(Statements, OpenWithAnEmptyNamePosts45AndLeavesNoDriverObject) {
  Open(kNoName, kOpenReadWriteDenyNone);
  EXPECT_EQ(ErrorCode(), 45);
  EXPECT_EQ(ErrorText(), "Invalid Filename");
  EXPECT_EQ(FileLastError(kNoName), 45);
  EXPECT_FALSE(HasDriverObject(kNoName));
}

// Three layouts the driver refuses: an array as key component, a type that cannot be
// stored, a record too long.
constexpr int32_t kFirstField[] = {1};
constexpr KeyDeclaration kKeyA[] = {{"X:KEYA", 0, kFirstField}};
constexpr FieldDeclaration kArrayField[] = {{"X:A", FieldType::kString, 0, 10, 2}};
constexpr FieldDeclaration kReferenceField[] = {{"X:A", FieldType::kReference, 0, 10}};
constexpr FieldDeclaration kStringField[] = {{"X:A", FieldType::kString, 0, 10}};
const FileDeclaration kRefused[] = {
    {"X", "X", "x", "", "", kFileCreate, 20, kArrayField, kKeyA, {}},
    {"X", "X", "x", "", "", kFileCreate, 20, kReferenceField, kKeyA, {}},
    {"X", "X", "x", "", "", kFileCreate, 15105, kStringField, kKeyA, {}},
};

TEST_F(Statements, ADeclarationTheDriverCannotServePostsAndLeavesNoDriverObject) {
  const int errors[] = {75, 79, 47};
  for (int i = 0; i < 3; ++i) {
    Open(kRefused[i]);
    EXPECT_EQ(ErrorCode(), errors[i]);
    EXPECT_FALSE(HasDriverObject(kRefused[i]));
    // The text argument is taken off the stack and a text result is left on it even when
    // the statement fails before the driver runs.
    PushString("new name");
    DriverCall call;
    EXPECT_EQ(FileStatement(file_op::kRename, kRefused[i], call), errors[i]);
    EXPECT_EQ(ValueStackDepth(), 0);
    EXPECT_EQ(Position(kRefused[i]), "");
    EXPECT_EQ(ValueStackDepth(), 0);
  }
}

TEST_F(Statements, AFailingStatementPostsItsErrorAndNamesItsFile) {
  Open(kPasswords, kOpenReadWriteDenyNone);
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_EQ(ErrorText(), "File Not Found");
  EXPECT_EQ(ErrorFile(), "Kvora_P");  // not open: the declared name
  EXPECT_EQ(FileLastError(kPasswords), 2);

  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ErrorFile(), "");
  Next(kPasswords);  // no SET yet
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(ErrorFile(), "/Kvora_P.QDB");  // open: the full path
  AddPassword("ann", "mail", "a");
  AddPassword("ANN", "MAIL", "A");  // collides with the record just added
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(ErrorText(), "Creates Duplicate Key");
  EXPECT_EQ(FileLastError(kPasswords), 40);
  EXPECT_TRUE(Duplicate(kPasswords, kPasswords.keys[0]));  // names the colliding key
  EXPECT_EQ(FileLastError(kPasswords), 0);
  Put(kPasswords);  // no record is current after the failed ADD: nothing is overwritten
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(Records(kPasswords), 1u);
}

TEST_F(Statements, ACodeTheDriverDoesNotAnswerPosts80) {
  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  for (int code : {0x02, 0x09, 0x4B, 0x77}) {
    DriverCall call;
    EXPECT_EQ(FileStatement(code, kPasswords, call), 80) << code;
    EXPECT_EQ(ErrorText(), "Unsupported File Driver Function");
  }
  DriverCall views;
  views.answer = true;
  EXPECT_EQ(FileStatement(file_op::kViewSupport, kPasswords, views), 0);
  EXPECT_FALSE(views.answer);  // no views of its own
}

TEST_F(Statements, RecordsKeysAndPositionsThroughTheStatements) {
  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  EXPECT_EQ(Bytes(kPasswords), 0u);
  for (const char* service : {"mail", "bank", "shop"})
    AddPassword("ann", service, "a");
  EXPECT_EQ(Records(kPasswords), 3u);
  EXPECT_EQ(Bytes(kPasswords), 720u);  // before a record is read: records x record size
  EXPECT_EQ(Services(nullptr), (Strings{"mail", "bank", "shop"}));
  EXPECT_EQ(Bytes(kPasswords), 240u);  // afterwards: the record size
  EXPECT_EQ(Services(&kPasswords.keys[0]), (Strings{"bank", "mail", "shop"}));

  // POSITION leaves its text on the value stack; RESET and REGET take it from there.
  Set(kPasswords, kPasswords.keys[0]);
  Next(kPasswords);
  Next(kPasswords);
  std::string key_position = Position(kPasswords, kPasswords.keys[0]);
  std::string record_position = Position(kPasswords);
  EXPECT_EQ(record_position.size(), 4u);
  EXPECT_EQ(key_position.substr(0, 4), record_position);
  Next(kPasswords);
  EXPECT_EQ(Field(kService), "shop");
  Reset(kPasswords, kPasswords.keys[0], key_position);
  Next(kPasswords);
  EXPECT_EQ(Field(kService), "mail");
  Get(kPasswords, 1);
  EXPECT_EQ(Field(kService), "mail");
  Reget(kPasswords, kPasswords.keys[0], key_position);
  EXPECT_EQ(Field(kService), "mail");
  Delete(kPasswords);
  EXPECT_EQ(ErrorCode(), 0);
  Reget(kPasswords, record_position);
  EXPECT_EQ(ErrorCode(), 35);
  Get(kPasswords, 3);
  SetStringField(Instance(kPasswords), kService, "zoo");
  Put(kPasswords);
  EXPECT_EQ(Services(&kPasswords.keys[0]), (Strings{"bank", "zoo"}));

  // SET(key, key) starts at the value in the record buffer.
  SetStringField(Instance(kPasswords), kService, "c");
  SetFromRecord(kPasswords, kPasswords.keys[0]);
  Next(kPasswords);
  EXPECT_EQ(Field(kService), "zoo");
  Previous(kPasswords);
  Previous(kPasswords);
  EXPECT_EQ(ErrorCode(), 33);
}

TEST_F(Statements, EachThreadHasItsOwnOpenStateAndRecordBuffer) {
  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  AddPassword("ann", "mail", "a");
  std::thread other([this] {
    EXPECT_EQ(Field(kService), "");  // a buffer of its own
    Records(kPasswords);
    EXPECT_EQ(ErrorCode(), 37);  // not open on this thread
    Open(kPasswords, kOpenReadWriteDenyNone);
    EXPECT_EQ(Records(kPasswords), 1u);
    AddPassword("bob", "bank", "b");
    Close(kPasswords);
  });
  other.join();
  EXPECT_EQ(Field(kService), "mail");
  EXPECT_EQ(Services(nullptr), (Strings{"mail", "bank"}));
}

TEST_F(Statements, NameAndCloseReleaseTheDriverObject) {
  EXPECT_EQ(Name(kPasswords), "Kvora_P");
  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  EXPECT_TRUE(HasDriverObject(kPasswords));
  EXPECT_EQ(Name(kPasswords), "/Kvora_P.QDB");
  Create(kPasswords);  // not while it is open: that would empty it under the reader
  EXPECT_EQ(ErrorCode(), 52);
  Open(kPasswords, kOpenReadWriteDenyNone);  // already open: 52, and it stays open
  EXPECT_EQ(ErrorCode(), 52);
  EXPECT_TRUE(HasDriverObject(kPasswords));
  EXPECT_EQ(Records(kPasswords), 0u);
  EXPECT_EQ(ErrorCode(), 0);
  Close(kPasswords);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(HasDriverObject(kPasswords));
  Close(kPasswords);
  EXPECT_EQ(ErrorCode(), 37);
}

TEST_F(Statements, BuildMakesTheKeysAgainFromTheRecords) {
  Create(kPasswords);
  Open(kPasswords, kOpenReadWriteDenyNone);
  for (const char* service : {"mail", "bank", "shop"})
    AddPassword("ann", service, "a");
  Close(kPasswords);
  Build(kPasswords);  // opens the table on its own
  EXPECT_EQ(ErrorCode(), 0);
  Open(kPasswords, kOpenReadWriteDenyNone);
  Build(kPasswords);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(kPasswords), 3u);
  EXPECT_EQ(Services(&kPasswords.keys[0]), (Strings{"bank", "mail", "shop"}));
  EXPECT_EQ(Services(&kPasswords.keys[1]), (Strings{"bank", "mail", "shop"}));
  Close(kPasswords);
  Open(kPasswords, 0x40);  // read only
  Build(kPasswords);
  EXPECT_EQ(ErrorCode(), 5);
}

TEST_F(Statements, RemoveAndRenameNameFilesAsOpenDoes) {
  Create(kThing);
  EXPECT_TRUE(os.Exists("/data/Thing.QDB"));
  Rename(kThing, "data/other");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(os.Exists("/data/Thing.QDB"));
  EXPECT_TRUE(os.Exists("/data/other.QDB"));
  Open(kOther, kOpenReadWriteDenyNone);  // found whatever the case of its name
  EXPECT_EQ(ErrorCode(), 0);
  Remove(kOther);
  EXPECT_EQ(ErrorCode(), 52);  // not while it is open
  Close(kOther);

  Create(kThing);
  Rename(kThing, "data/OTHER");  // other.QDB is there, whatever the case
  EXPECT_EQ(ErrorCode(), 380);
  EXPECT_EQ(ErrorText(), "File Already Exists");
  EXPECT_TRUE(os.Exists("/data/Thing.QDB"));

  Remove(kOther);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(os.Exists("/data/other.QDB"));
  Remove(kOther);
  EXPECT_EQ(ErrorCode(), 2);
  Rename(kNoName, "x");
  EXPECT_EQ(ErrorCode(), 45);
}

TEST_F(Statements, ARenameThatReplacesPutsTheFileInPlaceOfTheOneOfThatName) {
  Create(kOther);
  Open(kOther, kOpenReadWriteDenyNone);
  Create(kThing);
  RenameReplacing(kThing, "data/other");  // not while the file it replaces is open
  EXPECT_EQ(ErrorCode(), 52);
  Close(kOther);

  Open(kThing, kOpenReadWriteDenyNone);
  ClearRecord(Instance(kThing));
  SetStringField(Instance(kThing), kService, "mail");
  Add(kThing);
  ASSERT_EQ(ErrorCode(), 0);
  Close(kThing);
  RenameReplacing(kThing, "data/other");  // replaces OTHER.qdb, whatever the case
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(os.Exists("/data/Thing.QDB"));
  EXPECT_FALSE(os.Exists("/data/other.QDB"));
  Open(kOther, kOpenReadWriteDenyNone);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(kOther), 1u);
  Close(kOther);

  RenameReplacing(kThing, "data/other");  // nothing to rename
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_TRUE(os.Exists("/data/OTHER.qdb"));
}

TEST_F(Statements, SendTakesItsOptionFromTheStackAndLeavesItsAnswer) {
  Create(kPasswords);
  EXPECT_EQ(Send(kPasswords, "FULLBUILD"), "OFF");  // not open: answered, object released
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(HasDriverObject(kPasswords));
  Open(kPasswords, kOpenReadWriteDenyNone);
  EXPECT_EQ(Send(kPasswords, "QUICKSCAN=on"), "");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Send(kPasswords, "PNM=unnamed"), "UNNAMED");
  std::string reference = Send(kPasswords, "REGISTER");
  EXPECT_FALSE(reference.empty());
  EXPECT_EQ(reference.find_first_not_of("0123456789"), std::string::npos) << reference;
  EXPECT_TRUE(HasDriverObject(kPasswords));
}

TEST_F(Statements, TransactionsOverTwoDataFiles) {
  for (const FileDeclaration* d : {&kPasswords, &kUsers}) {
    Create(*d);
    Open(*d, kOpenReadWriteDenyNone);
  }
  FileInstance& u = Instance(kUsers);
  auto add_both = [&](std::string_view name) {
    ClearRecord(u);
    SetStringField(u, users_field::kName, name);
    Add(kUsers);
    AddPassword(name, "mail", "x");
  };
  Logout(1, {&kUsers, &kPasswords});
  ASSERT_EQ(ErrorCode(), 0);
  add_both("ann");
  Rollback();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Records(kUsers), 0u);
  EXPECT_EQ(Records(kPasswords), 0u);

  Logout(1, {&kUsers, &kPasswords});
  add_both("bob");
  Logout(1, {&kUsers});
  EXPECT_EQ(ErrorCode(), 56);
  Commit();
  EXPECT_EQ(ErrorCode(), 0);
  for (const FileDeclaration* d : {&kPasswords, &kUsers}) {
    Close(*d);
    Open(*d, kOpenReadWriteDenyNone);
    EXPECT_EQ(Records(*d), 1u);
    Close(*d);
  }
  Next(kUsers);  // a driver object, but the file is not open
  Logout(1, {&kUsers});
  EXPECT_EQ(ErrorCode(), 48);
  EXPECT_FALSE(TransactionActive());
  Close(kUsers);
}

// A driver of the tests: answers ADD with what `add` says and leaves `pending` for the
// end of every operation.
class ScriptedDriver final : public FileDriver {
 public:
  int BuildObject(FileInstance&) override { return 0; }
  void ReleaseObject(FileInstance&) override {}
  bool IsOpen(const FileInstance&) const override { return false; }
  bool Answers(int code) const override { return code == file_op::kAdd; }
  int Call(int code, FileInstance&, DriverCall&) override {
    operations.push_back(code);
    return code == file_op::kAdd ? add : kErrorUnsupportedFunction;
  }
  int FinishPendingWork(FileInstance&) override { return pending; }

  int add = 0, pending = 0;
  std::vector<int> operations;
};

ScriptedDriver g_scripted;
const FileDeclaration kScripted = [] {
  FileDeclaration d = Named(Users, "scripted");
  d.driver = &g_scripted;
  return d;
}();

TEST_F(Statements, TheDeclarationsDriverAnswersAndMinusOnePostsNothing) {
  struct Case {
    int add, pending, posted;
  } cases[] = {{0, 0, 0}, {-1, 0, 0}, {40, 0, 40}, {0, 5, 5}, {-1, 5, 5}, {40, 5, 40}};
  for (const Case& c : cases) {
    g_scripted.add = c.add;
    g_scripted.pending = c.pending;
    Post(33);  // every statement starts from a clear state
    Add(kScripted);
    EXPECT_EQ(ErrorCode(), c.posted) << c.add << " " << c.pending;
    EXPECT_EQ(FileLastError(kScripted), c.posted);
    EXPECT_EQ(ErrorFile(), c.posted ? "scripted" : "");
  }
  g_scripted.pending = 0;
  Put(kScripted);
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(g_scripted.operations.back(), file_op::kPut);
  EXPECT_TRUE(HasDriverObject(kScripted));
}

}  // namespace
}  // namespace kv
